#pragma once

// Runs AtipThread and PerfThread to their end on a FakeGrooveDrive, recording what they
// report, so a test sees every sample, text, point and command. A test can stop the test
// from a command hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engines/atip/atip_thread.h"
#include "engines/perf/perf_thread.h"
#include "engines/results/chart_points.h"
#include "fake_groove_drive.h"
#include "support/recorded_results.h"
#include "support/scan_targets.h"

namespace dorvex::aptest {

using testing::Contains;
using testing::Positions;

// Stops the running test when `when` says so for a command.
using StopRule = std::function<bool(const Exchange&)>;

// Runs `thread` to its end on `drive`, setting `stop` when `stopWhen` says so for a command.
template <class Thread>
void RunToEnd(Thread& thread, FakeGrooveDrive& drive, const StopRule& stopWhen,
              std::atomic<bool>& stop) {
  drive.onCommand = [&](const Exchange& x) {
    if (stopWhen && stopWhen(x)) stop.store(true);
  };
  thread.Run();
  drive.onCommand = nullptr;
}

// The report targets are the harness's own (current1, ..., progress, results, status).
class AtipHarness : public testing::ScanTargets {
 public:
  AtipHarness() {
    params.device = &drive.Dev();
    params.results = &results;
    params.startLba = 0;
    params.endLba = 1500;
  }

  void Run() {
    std::atomic<bool> stop{false};
    AtipThread thread(params, TestFrame(reporter, stop));
    RunToEnd(thread, drive, stopWhen, stop);
    outcome = thread.Outcome();
    state = thread.State();
  }
  const std::vector<std::string>& Texts() const { return status.Texts(); }
  // The error-percentage chart of the samples.
  std::vector<ChartPoint> Chart(bool dvd) const {
    return ChartOf(results.atipSamples, [dvd](const ScanSample& s) {
      return GrooveChartPoint(s, ChartCount::kFirst, dvd, 1);
    });
  }

  FakeGrooveDrive drive;
  TestParams::Atip params;
  StopRule stopWhen;
  ScanOutcome outcome;
  AtipState state;
};

// The display fields are the harness's own (progress, startRate, ..., ltlAvg).
class PerfHarness : public testing::Recorder<testing::PerfFields> {
 public:
  PerfHarness() {
    params.device = &drive.Dev();
    params.results = &results;
    params.startLba = 0;
    params.endLba = 1000;
  }

  void Run() {
    std::atomic<bool> stop{false};
    PerfThread thread(params, TestFrame(reporter, stop));
    RunToEnd(thread, drive, stopWhen, stop);
    outcomes = thread.Outcomes();
    state = thread.State();
  }
  const std::vector<std::string>& Texts() const { return status.Texts(); }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const RatePoint& p : results.ratePoints) out.push_back(p.label);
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
  TestResults results;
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
