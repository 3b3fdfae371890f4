#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "engines/bler/bler_reports.h"
#include "engines/bler/bler_state.h"
#include "engines/frame/scan_outcome.h"
#include "engines/frame/scan_run.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// What an error-rate routine works with: the scan's drive, frame (stop flag, status texts), outcome
// and measuring mode, its own copy of the parameters, the running state and the report calls.
class BlerRun final : public ScanRun {
 public:
  BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state,
          const TestFrame& frame);

  TestParams::ErrorRate& Params() { return params_; }
  BlerState& State() { return state_; }
  TestResults* Results() { return params_.results; }
  BlerReports& Reports() { return reports_; }

  // Stopped where a routine ends at once, without closing commands or text.
  void CancelSilently();
  // The routine ended a scan on its own with a message it has shown.
  void FailShown(const std::string& message);

 private:
  TestParams::ErrorRate& params_;
  BlerState& state_;
  BlerReports reports_;
};

}  // namespace dorvex
