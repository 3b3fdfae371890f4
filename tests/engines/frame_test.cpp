#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include "engines/bler/bler_reports.h"
#include "engines/frame/plain_targets.h"
#include "engines/frame/progress.h"
#include "engines/frame/refresh.h"
#include "engines/frame/scan_speed.h"
#include "engines/frame/speed_meter.h"
#include "engines/frame/test_thread.h"
#include "fake_scan_drive.h"

namespace dorvex {
namespace {

TEST(Refresh, BaseFollowsTheSpeed) {
  const struct {
    double kb;
    int base;
  } cases[] = {{0, 5},      {8000, 5},     {8000.5, 8}, {10799.9, 8},
               {10800, 12}, {17999.9, 12}, {18000, 15}, {30000, 15}};
  for (const auto& c : cases) EXPECT_EQ(RefreshBase(c.kb), c.base) << c.kb;
}

TEST(Refresh, IntervalIsEightOverTheSumTimesTheBase) {
  const struct {
    int sum, base, interval;
  } cases[] = {
      {8, 5, 5},   {8, 12, 12},    {1, 5, 40}, {3, 5, 13},
      {16, 15, 7}, {32767, 15, 0}, {0, 5, 40}};  // a sum below 1 is taken as 1, never divided by
  for (const auto& c : cases) EXPECT_EQ(RefreshInterval(c.sum, c.base), c.interval) << c.sum;
}

TEST(Progress, RunsFromZeroAtTheStartToHundredAtTheEnd) {
  const struct {
    int64_t position, start, end;
    double percent;
  } cases[] = {{100, 100, 300, 0.0}, {300, 100, 300, 100.0}, {200, 100, 300, 50.0},
               {50, 100, 300, 0.0},  {400, 100, 300, 100.0}, {5, 5, 5, 0.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Progress(c.position, c.start, c.end), c.percent) << c.position;
  }
}

TEST(ScanSpeed, ZeroIsTheMaximumAndFractionsAreCut) {
  const struct {
    float speed;
    bool maximum;
    uint32_t x;
  } cases[] = {{0.0f, true, 0}, {2.5f, false, 2}, {16.0f, false, 16},
               {0.5f, true, 0}, {-4.0f, true, 0}, {NAN, true, 0}};
  for (const auto& c : cases) {
    const ScanSpeedSetting s = ScanSpeedFor(c.speed);
    EXPECT_EQ(s.maximum, c.maximum) << c.speed;
    EXPECT_EQ(s.x, c.x) << c.speed;
  }
}

TEST(ScanSpeed, SetCdSpeedGetsTheFactorOfTheRoutine) {
  enginetest::FakeScanDrive drive;
  const struct {
    float speed;
    bool dvd;
    uint16_t kb;
  } cases[] = {{0.0f, false, 0xFFFF}, {2.5f, false, 352}, {2.5f, true, 2770}, {0.0f, true, 0xFFFF}};
  for (const auto& c : cases) {
    drive.ClearLog();
    ASSERT_TRUE(SetScanSpeed(drive.Dev(), c.speed, c.dvd));
    const auto sent = drive.Sent(0xBB);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cdb[2] << 8 | sent[0].cdb[3], c.kb) << c.speed;  // read speed
    EXPECT_EQ(sent[0].cdb[4] << 8 | sent[0].cdb[5], c.kb) << c.speed;  // write speed
  }
}

TEST(SpeedMeter, MeasuresEveryWindowAndSurvivesAZeroLap) {
  VirtualClock clock;
  SpeedMeter meter(clock, kCdSpeedWindow);
  meter.StartTimer();
  float kb = -1.0f;
  EXPECT_FALSE(meter.Update(249, kb));
  // The first window only sets the reference.
  EXPECT_TRUE(meter.Update(300, kb));
  EXPECT_EQ(kb, -1.0f);
  clock.AdvanceSeconds(0.5);
  EXPECT_TRUE(meter.Update(675, kb));
  EXPECT_FLOAT_EQ(kb, 375 * 2 / 0.5f);
  // No time passed: the last speed stays, nothing is divided by zero.
  EXPECT_TRUE(meter.Update(1000, kb));
  EXPECT_FLOAT_EQ(kb, 1500.0f);
  EXPECT_EQ(meter.Reference(), 1000);
}

// The report calls over recording fields.
class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    params_.currentDisplay1 = &cur1_;
    params_.currentDisplay2 = &cur2_;
    params_.averageDisplay1 = &avg1_;
    params_.averageDisplay2 = &avg2_;
    params_.totalDisplay1 = &tot1_;
    params_.totalDisplay2 = &tot2_;
    params_.positionDisplay = &pos_;
    params_.speedDisplay = &speed_;
    params_.progressDisplay = &progress_;
    params_.results = &results_;
    params_.startLba = 0;
    params_.endLba = 9000;
  }

  TestParams::ErrorRate params_;
  ScanResults results_;
  BlerState state_;
  TextField cur1_, cur2_, avg1_, avg2_, tot1_, tot2_, pos_, speed_, progress_;
};

TEST_F(Reports, CdSampleShowsCountsAveragesSpeedPositionAndProgress) {
  BlerReports reports(params_, state_);
  results_.cdSamples = {{4425, 12, 1, 0}, {4500, 7, 0, 0}};
  state_.totalC1 = 12;
  state_.totalC2 = 1;
  state_.currentC1 = 7;
  state_.currentC2 = 0;
  state_.speedKb = 1200.0f;
  state_.position = 4500;
  state_.minute = 1;
  state_.second = 2;
  state_.frame = 0;
  reports.ReportCdSample();
  EXPECT_EQ(cur1_.Text(), "7");
  EXPECT_EQ(tot1_.Text(), "19");
  EXPECT_EQ(avg1_.Text(), "9.50");
  EXPECT_EQ(avg2_.Text(), "0.50");
  EXPECT_EQ(speed_.Text(), "8.0");
  EXPECT_EQ(pos_.Text(), "01:02:00 (1194h)");
  EXPECT_EQ(progress_.Text(), "50.0");

  // An unreadable sample adds nothing to the totals but counts in the divisor.
  results_.cdSamples.push_back({4575, kUnreadableCount, kUnreadableCount, 0});
  state_.currentC1 = state_.currentC2 = 0;
  state_.position = 9000;
  reports.ReportCdSample();
  EXPECT_EQ(tot1_.Text(), "19");
  EXPECT_EQ(avg1_.Text(), "6.33");
  EXPECT_EQ(progress_.Text(), "100.0");
}

TEST_F(Reports, DvdDisplaysChangeOnEveryThirteenthSampleAtTwelveThousandKbPerSecond) {
  params_.piSum = params_.piSumSeparate = params_.pifSum = 8;
  state_.Reset(8, 8);
  BlerReports reports(params_, state_);
  state_.speedKb = 12000.0f;
  state_.position = 4500;
  reports.ReportDvdSpeed();
  EXPECT_EQ(state_.combinedRefresh.interval, 12);
  EXPECT_EQ(speed_.Text(), "8.9");
  EXPECT_EQ(pos_.Text(), "4500");

  int rewrites = 0;
  for (int i = 1; i <= 26; ++i) {
    results_.dvdSamples.push_back({i * 128, 10, 1, 0});
    state_.currentPi = 10;
    state_.currentPif = 1;
    const int before = tot1_.Writes();
    reports.ReportDvdSample();
    if (tot1_.Writes() != before) {
      ++rewrites;
      EXPECT_TRUE(i == 13 || i == 26) << i;
      EXPECT_EQ(tot1_.Text(), std::to_string(10 * i));
    }
    EXPECT_EQ(state_.totalPi, 10 * i);
  }
  EXPECT_EQ(rewrites, 2);
}

TEST_F(Reports, SeparateIntervalsStartFromTheirSums) {
  state_.Reset(8, 1);
  EXPECT_EQ(state_.combinedRefresh.interval, 5);
  EXPECT_EQ(state_.piRefresh.interval, 5);
  EXPECT_EQ(state_.pifRefresh.interval, 40);
  params_.piSumSeparate = 8;
  params_.pifSum = 1;
  BlerReports reports(params_, state_);
  state_.speedKb = 20000.0f;
  reports.ReportDvdSpeedSeparate();
  EXPECT_EQ(state_.piRefresh.interval, 15);
  EXPECT_EQ(state_.pifRefresh.interval, 120);
}

// A dispatcher that queues posted calls, as a UI thread's event loop would.
class QueueDispatcher : public Dispatcher {
 public:
  void RunOnUiThread(const std::function<void()>& call) override {
    std::lock_guard<std::mutex> lock(mutex_);
    call();
  }
  void Post(std::function<void()> call) override {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(call));
  }
  size_t RunPosted() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls.swap(posted_);
    }
    for (auto& c : calls) c();
    return calls.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

// A test that runs until it is stopped, reporting as it goes.
class LoopingTest final : public TestThread {
 public:
  LoopingTest(Dispatcher& d, StatusBar* s) : TestThread(d, s) {}
  ~LoopingTest() override { Wait(); }
  std::atomic<int> rounds{0};

 protected:
  void Execute() override {
    SetStatusText("Scanning ...");
    while (!Terminated()) {
      Synchronize([this] { rounds.fetch_add(1); });
      std::this_thread::yield();
    }
    SetStatusText("Cancelled.");
  }
};

TEST(TestThreadFrame, StopFromAnotherThreadThenCompletionThroughPost) {
  QueueDispatcher dispatcher;
  RecordedStatus status;
  bool completed = false;
  {
    LoopingTest test(dispatcher, &status);
    test.SetCompletionHandler([&] { completed = true; });
    test.Start();
    while (test.rounds.load() < 3) std::this_thread::yield();
    std::thread stopper([&] { test.Terminate(); });
    stopper.join();
    EXPECT_TRUE(test.WaitFor(std::chrono::seconds(10)));
    EXPECT_TRUE(test.Finished());
    test.Wait();
    // The handler waits for the owner's event loop; the worker did not wait for it.
    EXPECT_FALSE(completed);
    EXPECT_EQ(dispatcher.RunPosted(), 1u);
    EXPECT_TRUE(completed);
  }
  ASSERT_EQ(status.Texts().size(), 2u);
  EXPECT_EQ(status.Last(), "Cancelled.");
}

}  // namespace
}  // namespace dorvex
