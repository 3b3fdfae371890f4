#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "engines/atip/atip_params.h"
#include "engines/atip/atip_reports.h"
#include "engines/atip/atip_state.h"
#include "engines/bler/bler_run.h"
#include "engines/frame/report_targets.h"

namespace dorvex {

// What an ATIP/ADIP routine works with: the drive, its copy of the parameters, the running
// state, the stop flag, and the report call, status texts and chart points, which go through
// the dispatcher to the UI thread. How the routine ended is kept as a ScanOutcome.
class AtipRun {
 public:
  AtipRun(AtapiDevice& dev, TestParams::Atip& params, AtipState& state, Dispatcher& dispatcher,
          const std::atomic<bool>& stop, bool dvd);
  // Leaves the vendor measuring mode if a path left it open.
  ~AtipRun();
  AtipRun(const AtipRun&) = delete;
  AtipRun& operator=(const AtipRun&) = delete;

  AtapiDevice& Dev() { return dev_; }
  TestParams::Atip& Params() { return params_; }
  AtipState& State() { return state_; }
  bool Dvd() const { return dvd_; }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& StopFlag() const { return stop_; }

  void Status(const std::string& text);
  // The end text: "Cancelled." when stopped, the message of a scan that gave up with one,
  // otherwise "Done.".
  void Finish();
  // A set-up step failed: the routine ends without a status text; the reason, with the
  // drive's sense, is kept for front ends that report it.
  void Fail(const std::string& what);
  // The routine shows a message and ends (or closes the disc first and keeps the message as
  // its last text).
  void FailShown(const std::string& message);
  const ScanOutcome& Outcome() const { return outcome_; }

  // Vendor measuring mode: from the attempt to open it on, DiagSession (1) is sent on every
  // way out, at the latest by the destructor.
  bool OpenMeasuring();
  void CloseMeasuring();

  // Appends the sample (position, errors, continuous errors, units) to atipSamples, adds the
  // chart points with real-time charts and reports it. The state's minute, second and frame
  // must already be those of the position (CD).
  void Emit(int64_t position, int32_t errors, int32_t continuous, int32_t units);

 private:
  AtapiDevice& dev_;
  TestParams::Atip& params_;
  AtipState& state_;
  Dispatcher& dispatcher_;
  const std::atomic<bool>& stop_;
  bool dvd_;
  AtipReports reports_;
  ScanOutcome outcome_;
  bool measuring_ = false;
};

}  // namespace dorvex
