#pragma once

// Runs the error-rate routines directly on a FakeScanDrive, recording what they report, so a
// test sees every sample, text and command.

#include <atomic>
#include <string>
#include <vector>

#include "engines/bler/bler_run.h"
#include "engines/bler/routines.h"
#include "engines/frame/test_params.h"
#include "engines/results/chart_points.h"
#include "fake_scan_drive.h"
#include "support/recorded_results.h"
#include "support/scan_targets.h"

namespace dorvex::enginetest {

// The report targets are the harness's own (current1, ..., progress, results, status).
class ScanHarness : public testing::ScanTargets {
 public:
  ScanHarness() {
    params.device = &drive.Dev();
    params.results = &results;
  }

  void RunVendor() {
    Run([](BlerRun& run) { RunCdVendorScan(run); });
  }
  void RunStatus() {
    Run([](BlerRun& run) { RunCdStatusScan(run); });
  }
  void RunDvd(bool dualLayer) {
    Run([dualLayer](BlerRun& run) { RunDvdScan(run, dualLayer); });
  }

  template <class List>
  static std::vector<int32_t> Positions(const List& list) {
    return testing::Positions(list);
  }
  bool StatusShown(const std::string& text) const {
    return testing::Contains(status.Texts(), text);
  }
  // A chart of the samples in colours 1 and 2, unreadable positions in 3.
  static std::vector<ChartPoint> Chart(const SampleStore<ScanSample>& list, ChartCount count,
                                       bool dvd) {
    const Colour colour = count == ChartCount::kFirst ? 1 : 2;
    return ChartOf(
        list, [&](const ScanSample& s) { return ErrorRateChartPoint(s, count, dvd, colour, 3); });
  }

  FakeScanDrive drive;
  TestParams::ErrorRate params;
  BlerState state;
  std::atomic<bool> stop{false};
  ScanOutcome outcome;

 private:
  template <typename F>
  void Run(F routine) {
    BlerRun run(drive.Dev(), params, state, TestFrame(reporter, stop));
    routine(run);
    run.CloseMeasuring();
    outcome = run.Outcome();
  }
};

}  // namespace dorvex::enginetest
