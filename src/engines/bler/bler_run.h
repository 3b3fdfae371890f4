#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "engines/bler/bler_reports.h"
#include "engines/bler/bler_state.h"
#include "engines/frame/report_targets.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// How an error-rate scan ended, for front ends that need more than the status texts (the
// command line's exit status).
enum class ScanEnd {
  kNotRun,     // no drive, or the thread has not finished
  kFailed,     // set-up failed, or the parameters were refused; `reason` says why
  kDone,       // "Done."
  kCancelled,  // "Cancelled."
};

struct ScanOutcome {
  ScanEnd end = ScanEnd::kNotRun;
  std::string reason;
};

// What a scan routine works with: the drive, its own copy of the parameters, the running state,
// the stop flag, and the report calls, status texts and chart points, all of which go through
// the dispatcher to the UI thread.
class BlerRun {
 public:
  BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state, Dispatcher& dispatcher,
          const std::atomic<bool>& stop);
  // Leaves the vendor measuring mode if a path left it open.
  ~BlerRun();
  BlerRun(const BlerRun&) = delete;
  BlerRun& operator=(const BlerRun&) = delete;

  AtapiDevice& Dev() { return dev_; }
  TestParams::ErrorRate& Params() { return params_; }
  BlerState& State() { return state_; }
  ScanResults* Results() { return params_.results; }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

  void Status(const std::string& text);
  // The end text of a routine that reached its end steps: "Cancelled." or "Done." (or, when
  // the scan gave up on its own, its message once more).
  void Finish();
  // Stopped where a routine ends at once, without closing commands or text.
  void CancelSilently();
  // A set-up step failed: the routine ends without a status text (as the window expects); the
  // reason, with the drive's sense, is kept for front ends that report it.
  void Fail(const std::string& what);
  // The routine ended a scan on its own with a message it has shown.
  void FailShown(const std::string& message);
  const ScanOutcome& Outcome() const { return outcome_; }

  // Vendor measuring mode. Open sends DiagSession (0); from the attempt on, the mode counts as
  // open and Close (DiagSession (1)) is sent on every path, at the latest by the destructor.
  bool OpenMeasuring();
  void CloseMeasuring();
  // DiagSession (1) whether or not this run opened the mode (the DVD layer change).
  void ForceCloseMeasuring();
  bool MeasuringOpen() const { return measuring_; }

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
  AtapiDevice& dev_;
  TestParams::ErrorRate& params_;
  BlerState& state_;
  Dispatcher& dispatcher_;
  const std::atomic<bool>& stop_;
  BlerReports reports_;
  ScanOutcome outcome_;
  bool measuring_ = false;
};

}  // namespace dorvex
