#include <gtest/gtest.h>

#include <chrono>

#include "system/clock.h"
#include "system/hi_timer.h"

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
