#pragma once

// Runs the error-rate routines directly on a FakeScanDrive, with recording report targets and
// an inline dispatcher, so a test sees every sample, text and command.

#include <atomic>
#include <string>
#include <vector>

#include "engines/bler/bler_run.h"
#include "engines/bler/routines.h"
#include "engines/frame/plain_targets.h"
#include "engines/frame/test_params.h"
#include "fake_scan_drive.h"

namespace dorvex::enginetest {

class ScanHarness {
 public:
  ScanHarness() {
    params.device = &drive.Dev();
    params.currentDisplay1 = &current1;
    params.currentDisplay2 = &current2;
    params.averageDisplay1 = &average1;
    params.averageDisplay2 = &average2;
    params.totalDisplay1 = &total1;
    params.totalDisplay2 = &total2;
    params.positionDisplay = &position;
    params.speedDisplay = &speed;
    params.speedKbDisplay = &speedKb;
    params.progressDisplay = &progress;
    params.series1 = &series1;
    params.series2 = &series2;
    params.results = &results;
    params.statusBar = &status;
    params.realtimeChart = true;
    params.color1 = 1;
    params.color2 = 2;
    params.errorColor = 3;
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

  static std::vector<int32_t> Positions(const SampleList& list) {
    std::vector<int32_t> out;
    for (const ScanSample& s : list) out.push_back(s.position);
    return out;
  }
  bool StatusShown(const std::string& text) const {
    for (const std::string& t : status.Texts()) {
      if (t == text) return true;
    }
    return false;
  }

  FakeScanDrive drive;
  TestParams::ErrorRate params;
  ScanResults results;
  TextField current1, current2, average1, average2, total1, total2;
  TextField position, speed, speedKb, progress;
  RecordedSeries series1, series2;
  RecordedStatus status;
  InlineDispatcher dispatcher;
  BlerState state;
  std::atomic<bool> stop{false};
  ScanOutcome outcome;

 private:
  template <typename F>
  void Run(F routine) {
    BlerRun run(drive.Dev(), params, state, dispatcher, stop);
    routine(run);
    run.CloseMeasuring();
    outcome = run.Outcome();
  }
};

}  // namespace dorvex::enginetest
