/*
 * Unit tests for the scan frame's parts: refresh base and interval arithmetic, progress percent,
 * scan speed conversion and the SET CD SPEED it sends, the speed meter, the report calls that fill
 * the display fields, and the thread-shared pieces (TestThread, SampleStore, EventQueue,
 * Published). The pure functions are checked against tables of inputs at their boundaries.
 * BlerReports is driven with hand-set BlerState and recording text fields. The concurrent tests
 * run a writer and a reader on separate threads and assert that every value read is whole and in
 * order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include "engines/bler/bler_reports.h"
#include "engines/frame/event_queue.h"
#include "engines/frame/progress.h"
#include "engines/frame/published.h"
#include "engines/frame/refresh.h"
#include "engines/frame/sample_store.h"
#include "engines/frame/scan_speed.h"
#include "engines/frame/speed_meter.h"
#include "engines/frame/test_thread.h"
#include "fake_scan_drive.h"
#include "support/scan_targets.h"

namespace dorvex {
namespace {

// Each boundary is checked on both sides: 8000 still gives 5 while 8000.5 gives 8, and 10800 and
// 18000 already give the higher base.
TEST(Refresh, BaseFollowsTheSpeed) {
  const struct {
    double kb;
    int base;
  } cases[] = {{0, 5},      {8000, 5},     {8000.5, 8}, {10799.9, 8},
               {10800, 12}, {17999.9, 12}, {18000, 15}, {30000, 15}};
  for (const auto& c : cases) EXPECT_EQ(RefreshBase(c.kb), c.base) << c.kb;
}

// The interval is 8 / sum * base, truncated: 8 / 3 * 5 = 13.3 gives 13, 8 / 16 * 15 = 7.5 gives 7,
// and 32767 gives 0.
TEST(Refresh, IntervalIsEightOverTheSumTimesTheBase) {
  const struct {
    int sum, base, interval;
  } cases[] = {
      {8, 5, 5},   {8, 12, 12},    {1, 5, 40}, {3, 5, 13},
      {16, 15, 7}, {32767, 15, 0}, {0, 5, 40}};  // a sum below 1 is taken as 1, never divided by
  for (const auto& c : cases) EXPECT_EQ(RefreshInterval(c.sum, c.base), c.interval) << c.sum;
}

// Positions outside the range clamp to 0 or 100, and an empty range (start == end) gives 0, not a
// division by zero.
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

// Any speed below 1, including NaN and negatives, means maximum; others are cut to a whole factor,
// 2.5 to 2.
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

// The same value goes into the read and write fields: 0xFFFF for maximum, else the cut factor 2
// times 176 for CD (352) or times 1385 for DVD (2770).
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
    params_.results = &results_;
    params_.startLba = 0;
    params_.endLba = 9000;
  }

  TestParams::ErrorRate params_;
  TestResults results_;
  BlerState state_;
  testing::Recorder<testing::ScanFields> shown_;
  testing::TextField &cur1_ = shown_.current1, &tot1_ = shown_.total1, &avg1_ = shown_.average1,
                     &avg2_ = shown_.average2, &pos_ = shown_.position, &speed_ = shown_.speed,
                     &progress_ = shown_.progress;
};

// Averages divide the totals by the sample count: (12 + 7) / 2 = 9.50 and 1 / 2 = 0.50; 4500 is
// 1194h, and 4500 of 9000 is 50 percent.
TEST_F(Reports, CdSampleShowsCountsAveragesSpeedPositionAndProgress) {
  BlerReports reports(params_, state_, shown_.reporter);
  results_.cdSamples.push_back({4425, 12, 1, 0});
  results_.cdSamples.push_back({4500, 7, 0, 0});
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
  // 19 / 3 samples = 6.33.
  EXPECT_EQ(avg1_.Text(), "6.33");
  EXPECT_EQ(progress_.Text(), "100.0");
}

// At 12000 KB/s the base is 12, and with sums of 8 the interval is 8 / 8 * 12 = 12, so totals are
// rewritten on samples 13 and 26 only while state totals grow on every sample.
TEST_F(Reports, DvdDisplaysChangeOnEveryThirteenthSampleAtTwelveThousandKbPerSecond) {
  params_.piSum = params_.piSumSeparate = params_.pifSum = 8;
  state_.Reset(8, 8);
  BlerReports reports(params_, state_, shown_.reporter);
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
  // Intervals at base 5: 8 / 8 * 5 = 5 for PI and 8 / 1 * 5 = 40 for PIF; at 20000 KB/s the base
  // is 15, giving 15 and 120.
  state_.Reset(8, 1);
  EXPECT_EQ(state_.combinedRefresh.interval, 5);
  EXPECT_EQ(state_.piRefresh.interval, 5);
  EXPECT_EQ(state_.pifRefresh.interval, 40);
  params_.piSumSeparate = 8;
  params_.pifSum = 1;
  BlerReports reports(params_, state_, shown_.reporter);
  state_.speedKb = 20000.0f;
  reports.ReportDvdSpeedSeparate();
  EXPECT_EQ(state_.piRefresh.interval, 15);
  EXPECT_EQ(state_.pifRefresh.interval, 120);
}

// A test that runs until it is stopped, reporting as it goes.
class LoopingTest final : public TestThread {
 public:
  explicit LoopingTest(const TestFrame& frame) : TestThread(frame) {}
  std::atomic<int> rounds{0};

 protected:
  void Execute() override {
    Frame().Status("Scanning ...");
    while (!Frame().Stopped()) {
      Reporter& reporter = Frame().GetReporter();
      reporter.Board().Set(Display::kProgress, FigureFormat::kRate, rounds.fetch_add(1));
      reporter.Publish();
      std::this_thread::yield();
    }
    Frame().Status(kCancelledText, StatusKind::kCancelled);
  }
  void Failed(const std::string&) override {}
};

// The reader thread checks that progress never goes back while the worker publishes; the stop is
// set from a third thread.
TEST(TestThreadFrame, StopFromAnotherThreadWhileAReaderFollowsTheFigures) {
  Reporter reporter;
  std::atomic<bool> stop{false};
  std::vector<TestEvent> events;
  {
    LoopingTest test(TestFrame(reporter, stop));
    std::thread worker([&] { test.Run(); });
    // A reader on its own thread sees whole, growing figures while the worker goes on.
    double last = -1.0;
    while (test.rounds.load() < 1000) {
      const Figures f = reporter.Snapshot();
      EXPECT_GE(f[Display::kProgress].value, last);
      last = f[Display::kProgress].value;
      for (TestEvent& e : reporter.TakeEvents()) events.push_back(std::move(e));
    }
    std::thread stopper([&] { stop.store(true); });
    stopper.join();
    worker.join();
  }
  for (TestEvent& e : reporter.TakeEvents()) events.push_back(std::move(e));
  // Only two status events: progress publishing adds none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].text, "Scanning ...");
  EXPECT_EQ(events[0].status, StatusKind::kText);
  // The end is told as such, in the words the user sees.
  EXPECT_EQ(events[1].text, "Cancelled.");
  EXPECT_EQ(events[1].status, StatusKind::kCancelled);
}

// A routine that throws ends its test as failed, never the program.
class ThrowingTest final : public TestThread {
 public:
  explicit ThrowingTest(const TestFrame& frame) : TestThread(frame) {}
  std::string reason;
  int runs = 0;

 protected:
  void Execute() override {
    ++runs;
    throw std::runtime_error("drive object gone");
  }
  void Failed(const std::string& why) override { reason = why; }
};

TEST(TestThreadFrame, AnExceptionEndsTheTestAsFailedAndARoutineRunsOnce) {
  Reporter reporter;
  const std::atomic<bool> stop{false};
  ThrowingTest test(TestFrame(reporter, stop));
  test.Run();
  EXPECT_EQ(test.reason, "drive object gone");
  // A second Run does not execute the routine again.
  test.Run();
  EXPECT_EQ(test.runs, 1);
}

// One writer appends 200000 entries while a reader reads every index below the current size and
// checks each entry's fields.
TEST(SampleStore, ReadersSeeWholeEntriesWhileTheWriterAppendsAcrossChunks) {
  SampleStore<ScanSample> store;
  constexpr int32_t kCount = 200000;  // several chunks of growing size
  std::atomic<bool> done{false};
  std::thread reader([&] {
    size_t seen = 0;
    while (!done.load() || seen < store.size()) {
      const size_t n = store.size();
      for (size_t i = seen; i < n; ++i) {
        const ScanSample& s = store[i];
        ASSERT_EQ(s.position, static_cast<int32_t>(i));
        ASSERT_EQ(s.count1, static_cast<int32_t>(i) * 2);
      }
      seen = n;
    }
  });
  for (int32_t i = 0; i < kCount; ++i) store.push_back({i, i * 2, 0, 0});
  done.store(true);
  reader.join();
  ASSERT_EQ(store.size(), static_cast<size_t>(kCount));
  // Snapshot from index kCount - 3 returns the last three entries.
  const std::vector<ScanSample> tail = store.Snapshot(kCount - 3);
  ASSERT_EQ(tail.size(), 3u);
  EXPECT_EQ(tail[0].position, kCount - 3);
  EXPECT_EQ(store.back().position, kCount - 1);
}

// Two writers push interleaved; the reader drains with TakeAll until all 2000 values have arrived.
TEST(EventQueue, KeepsOrderAcrossWritersAndReads) {
  EventQueue<int> queue;
  EXPECT_TRUE(queue.TakeAll().empty());
  std::thread a([&] {
    for (int i = 0; i < 1000; ++i) queue.Push(i);
  });
  std::thread b([&] {
    for (int i = 1000; i < 2000; ++i) queue.Push(i);
  });
  std::vector<int> got;
  while (got.size() < 2000) {
    for (int v : queue.TakeAll()) got.push_back(v);
  }
  a.join();
  b.join();
  // Each writer's values arrive in the order it pushed them.
  int lastA = -1, lastB = 999;
  for (int v : got) {
    if (v < 1000) {
      EXPECT_GT(v, lastA);
      lastA = v;
    } else {
      EXPECT_GT(v, lastB);
      lastB = v;
    }
  }
}

// Two fields stored together so that a torn read shows as a != -b.
struct Pair {
  int64_t a = 0;
  int64_t b = 0;
};

TEST(Published, AReaderNeverSeesHalfAValue) {
  Published<Pair> value;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int64_t i = 1; i <= 200000; ++i) value.Store({i, -i});
    done.store(true);
  });
  while (!done.load()) {
    const Pair p = value.Load();
    ASSERT_EQ(p.a, -p.b);
  }
  writer.join();
  EXPECT_EQ(value.Load().a, 200000);
  // Version counts the stores: one per Store call.
  EXPECT_EQ(value.Version(), 200000u);
}

}  // namespace
}  // namespace dorvex
