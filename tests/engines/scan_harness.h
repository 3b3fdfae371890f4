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
#include "support/recorded_results.h"
#include "support/scan_targets.h"

namespace dorvex::enginetest {

// The report targets are the harness's own (current1, ..., progress, results, series1,
// series2, status).
class ScanHarness : public testing::ScanTargets {
 public:
  ScanHarness() {
    params.device = &drive.Dev();
    WireTargets(params);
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

  static std::vector<int32_t> Positions(const SampleList& list) { return testing::Positions(list); }
  bool StatusShown(const std::string& text) const {
    return testing::Contains(status.Texts(), text);
  }

  FakeScanDrive drive;
  TestParams::ErrorRate params;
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
