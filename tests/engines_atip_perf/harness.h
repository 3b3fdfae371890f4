#pragma once

// Runs AtipThread and PerfThread to their end on a FakeGrooveDrive, with recording report
// targets and an inline dispatcher, so a test sees every sample, text, point and command. A
// test can stop the thread from a command hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engines/atip/atip_thread.h"
#include "engines/frame/plain_targets.h"
#include "engines/perf/perf_thread.h"
#include "fake_groove_drive.h"

namespace dorvex::aptest {

inline std::vector<int32_t> Positions(const SampleList& list) {
  std::vector<int32_t> out;
  for (const ScanSample& s : list) out.push_back(s.position);
  return out;
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Stops the running thread when `when` says so for a command.
using StopRule = std::function<bool(const Exchange&)>;

class AtipHarness {
 public:
  AtipHarness() {
    params.device = &drive.Dev();
    params.currentDisplay1 = &current1;
    params.currentDisplay2 = &current2;
    params.averageDisplay1 = &average1;
    params.averageDisplay2 = &average2;
    params.totalDisplay1 = &total1;
    params.totalDisplay2 = &total2;
    params.positionDisplay = &position;
    params.speedDisplay = &speed;
    params.progressDisplay = &progress;
    params.series1 = &series1;
    params.series2 = &series2;
    params.results = &results;
    params.statusBar = &status;
    params.realtimeChart = true;
    params.color1 = 1;
    params.color2 = 2;
    params.startLba = 0;
    params.endLba = 1500;
  }

  void Run() {
    AtipThread thread(params, dispatcher);
    drive.onCommand = [&](const Exchange& x) {
      if (stopWhen && stopWhen(x)) thread.Terminate();
    };
    thread.Start();
    ASSERT_TRUE(thread.WaitFor(std::chrono::seconds(120)));
    thread.Wait();
    drive.onCommand = nullptr;
    outcome = thread.Outcome();
    state = thread.State();
  }
  const std::vector<std::string>& Texts() const { return status.Texts(); }

  FakeGrooveDrive drive;
  TestParams::Atip params;
  ScanResults results;
  TextField current1, current2, average1, average2, total1, total2, position, speed, progress;
  RecordedSeries series1, series2;
  RecordedStatus status;
  InlineDispatcher dispatcher;
  StopRule stopWhen;
  ScanOutcome outcome;
  AtipState state;
};

class PerfHarness {
 public:
  PerfHarness() {
    params.device = &drive.Dev();
    params.progressDisplay = &progress;
    params.series = &series;
    params.startRateDisplay = &startRate;
    params.currentRateDisplay = &currentRate;
    params.endRateDisplay = &endRate;
    params.averageRateDisplay = &averageRate;
    params.randomMaxDisplay = &randomMax;
    params.randomAvgDisplay = &randomAvg;
    params.oneThirdMaxDisplay = &thirdMax;
    params.oneThirdAvgDisplay = &thirdAvg;
    params.fullMaxDisplay = &fullMax;
    params.fullAvgDisplay = &fullAvg;
    params.ltlMaxDisplay = &ltlMax;
    params.ltlAvgDisplay = &ltlAvg;
    params.color = 7;
    params.statusBar = &status;
    params.startLba = 0;
    params.endLba = 1000;
  }

  void Run() {
    PerfThread thread(params, dispatcher);
    drive.onCommand = [&](const Exchange& x) {
      if (stopWhen && stopWhen(x)) thread.Terminate();
    };
    thread.Start();
    ASSERT_TRUE(thread.WaitFor(std::chrono::seconds(120)));
    thread.Wait();
    drive.onCommand = nullptr;
    outcomes = thread.Outcomes();
    state = thread.State();
  }
  const std::vector<std::string>& Texts() const { return status.Texts(); }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const ChartPoint& p : series.Points()) out.push_back(p.label);
    return out;
  }
  // The targets of the SEEK(10)s sent.
  std::vector<int64_t> SeekTargets() const {
    std::vector<int64_t> out;
    for (const Exchange& x : drive.Sent(0x2B)) out.push_back(FakeGrooveDrive::Be32(x.cdb, 2));
    return out;
  }

  FakeGrooveDrive drive;
  TestParams::Performance params;
  TextField progress, startRate, currentRate, endRate, averageRate;
  TextField randomMax, randomAvg, thirdMax, thirdAvg, fullMax, fullAvg, ltlMax, ltlAvg;
  RecordedSeries series;
  RecordedStatus status;
  InlineDispatcher dispatcher;
  StopRule stopWhen;
  std::vector<PerfPartOutcome> outcomes;
  PerfState state;
};

// A blank CD-R, written from block 0.
inline void BlankCdR(FakeDisc& d) {
  d = FakeDisc{};
}

// A blank DVD+R.
inline void BlankDvdPlusR(FakeDisc& d) {
  d = FakeDisc{};
  d.profile = profile::kDvdPlusR;
  d.trackSize = 2295104;
  d.readableEnd = d.writableEnd = 2295104;
}

}  // namespace dorvex::aptest
