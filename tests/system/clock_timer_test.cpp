#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "system/clock.h"
#include "system/hi_timer.h"
#include "system/pacing_stop.h"

namespace dorvex {
namespace {

using std::chrono::milliseconds;

TEST(VirtualClock, MovesOnlyWhenAdvancedOrSleptOn) {
  VirtualClock clock;
  EXPECT_EQ(clock.NowNanos(), 0);
  clock.Sleep(milliseconds(300));
  clock.AdvanceSeconds(0.5);
  clock.Advance(std::chrono::nanoseconds(-5));  // never backwards
  EXPECT_EQ(clock.NowNanos(), 800'000'000);
  EXPECT_EQ(clock.CalendarSeconds(), VirtualClock::kFixedCalendarSeconds);
}

// Seconds from a model may be anything a double holds: none is an undefined conversion (the
// sanitizer build checks), a huge one moves the clock a bounded step, and none moves it back.
TEST(VirtualClock, AnyNumberOfSecondsIsAdvancedSafely) {
  VirtualClock clock;
  const double cases[] = {-1.0, 0.0, std::nan(""), -INFINITY, 1e-12, INFINITY, 1e300, 9.3e9, 1.0};
  int64_t before = clock.NowNanos();
  for (const double seconds : cases) {
    clock.AdvanceSeconds(seconds);
    EXPECT_GE(clock.NowNanos(), before) << seconds;
    EXPECT_LE(clock.NowNanos() - before, int64_t{1} << 50) << seconds;
    before = clock.NowNanos();
  }
  EXPECT_GT(clock.NowNanos(), 0);
}

// A stop ends the wait of the slowest pace at once, in every clock (in a child process:
// pacing stays stopped for the rest of the process).
TEST(VirtualClockDeathTest, StopPacingEndsAPacedWait) {
  EXPECT_EXIT(
      {
        VirtualClock clock(0.0001);
        clock.Advance(milliseconds(1));  // anchors the pace
        std::thread stopper([] {
          std::this_thread::sleep_for(milliseconds(100));
          StopVirtualPacing();
        });
        const auto started = std::chrono::steady_clock::now();
        clock.AdvanceSeconds(1.0);  // 10000 s of real time at this pace
        const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(5);
        stopper.join();
        std::exit(quick ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HiTimer, MeasuresVirtualTimeExactly) {
  VirtualClock clock;
  HiTimer timer(clock);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.LapSeconds(), 0.0);

  timer.Start(true);
  EXPECT_TRUE(timer.Running());
  // A reading of 0 is a valid start time, not "stopped".
  EXPECT_EQ(timer.LapSeconds(), 0.0);
  clock.AdvanceSeconds(1.25);
  EXPECT_DOUBLE_EQ(timer.LapSeconds(), 1.25);
  timer.Stop();
  EXPECT_EQ(timer.LapSeconds(), 0.0);
  EXPECT_DOUBLE_EQ(timer.TotalSeconds(), 1.25);

  // Two measurements without reset add up; a reset clears.
  timer.Start(false);
  clock.AdvanceSeconds(0.75);
  timer.Stop();
  EXPECT_DOUBLE_EQ(timer.TotalSeconds(), 2.0);
  timer.Start(true);
  timer.Stop();
  EXPECT_EQ(timer.TotalSeconds(), 0.0);
}

TEST(HiTimer, TotalWhileRunningUsesTheLastReading) {
  VirtualClock clock;
  HiTimer timer(clock);
  timer.Start(true);
  clock.AdvanceSeconds(2.0);
  EXPECT_EQ(timer.TotalSeconds(), 0.0);  // no reading taken yet
  timer.LapSeconds();
  EXPECT_DOUBLE_EQ(timer.TotalSeconds(), 2.0);
}

TEST(HiTimer, RealClockEmptyMeasurementIsNearZeroAndNeverNegative) {
  HiTimer timer;
  for (int i = 0; i < 100; ++i) {
    timer.Start(true);
    timer.Stop();
    EXPECT_GE(timer.TotalSeconds(), 0.0);
    EXPECT_LT(timer.TotalSeconds(), 0.01);
  }
}

TEST(HiTimer, MovingToAnotherClockStopsAndClears) {
  VirtualClock a, b;
  HiTimer timer(a);
  timer.Start(true);
  a.AdvanceSeconds(1.0);
  timer.SetClock(b);
  EXPECT_FALSE(timer.Running());
  timer.Start(true);
  b.AdvanceSeconds(3.0);
  EXPECT_DOUBLE_EQ(timer.LapSeconds(), 3.0);
}

}  // namespace
}  // namespace dorvex
