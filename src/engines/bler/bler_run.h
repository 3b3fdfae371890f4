#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "engines/bler/bler_reports.h"
#include "engines/bler/bler_state.h"
#include "engines/frame/report_targets.h"
#include "engines/frame/scan_outcome.h"
#include "engines/frame/scan_run.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// What an error-rate routine works with: the scan's drive, stop flag, status texts, outcome and
// measuring mode, and its own copy of the parameters, the running state, and the report calls
// and chart points, all of which go through the dispatcher to the UI thread.
class BlerRun final : public ScanRun {
 public:
  BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state, Dispatcher& dispatcher,
          const std::atomic<bool>& stop);

  TestParams::ErrorRate& Params() { return params_; }
  BlerState& State() { return state_; }
  ScanResults* Results() { return params_.results; }

  // Stopped where a routine ends at once, without closing commands or text.
  void CancelSilently();
  // The routine ended a scan on its own with a message it has shown.
  void FailShown(const std::string& message);

  // Report calls on the UI thread.
  void ReportCdSample();
  void ReportDvdSpeed();
  void ReportDvdSpeedSeparate();
  void ReportDvdSample(bool addToTotals = true);
  void ReportPiSample(bool addToTotals = true);
  void ReportPifSample(bool addToTotals = true);
  // Appends a point to series 1 or 2 (when real-time charts are on).
  void ChartPoints(double value1, Colour colour1, double value2, Colour colour2,
                   const std::string& label);
  void ChartPoint1(double value, Colour colour, const std::string& label);
  void ChartPoint2(double value, Colour colour, const std::string& label);

 private:
  TestParams::ErrorRate& params_;
  BlerState& state_;
  BlerReports reports_;
};

}  // namespace dorvex
