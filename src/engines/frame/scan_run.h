#pragma once

#include <atomic>
#include <string>

#include "drive/atapi_device.h"
#include "engines/frame/scan_outcome.h"
#include "engines/frame/test_frame.h"

namespace dorvex {

// What every scan routine (error rate, ATIP/ADIP) works with besides its own parameters and
// state: the drive, the test's frame (its stop flag, status texts and displays), how the
// routine ended, and the vendor measuring mode.
class ScanRun {
 public:
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  AtapiDevice& Dev() { return dev_; }
  bool Stopped() const { return frame_.Stopped(); }
  const std::atomic<bool>& StopFlag() const { return frame_.StopFlag(); }

  void Status(const std::string& text) { frame_.Status(text); }
  // The end text of a routine that reached its end steps: "Cancelled." when stopped, the
  // message of a scan that gave up with one (it stays the last text rather than "Done."),
  // otherwise "Done.".
  void Finish();
  // A set-up step failed: the routine ends without a status text (as the window expects); the
  // reason, with the drive's sense, is kept for front ends that report it.
  void Fail(const std::string& what);
  const ScanOutcome& Outcome() const { return outcome_; }

  // Vendor measuring mode. Open sends DiagSession (0); from the attempt on, the mode counts as
  // open and Close (DiagSession (1)) is sent on every path, at the latest by the destructor.
  bool OpenMeasuring();
  void CloseMeasuring();
  // DiagSession (1) whether or not this run opened the mode (the DVD layer change).
  void ForceCloseMeasuring();
  bool MeasuringOpen() const { return measuring_; }

 protected:
  ScanRun(AtapiDevice& dev, const TestFrame& frame) : dev_(dev), frame_(frame) {}
  // Leaves the vendor measuring mode if a path left it open.
  ~ScanRun();

  Reporter& GetReporter() { return frame_.GetReporter(); }
  void SetEnd(ScanEnd end) { outcome_.end = end; }
  void SetFailed(const std::string& reason);

 private:
  AtapiDevice& dev_;
  TestFrame frame_;
  ScanOutcome outcome_;
  bool measuring_ = false;
};

}  // namespace dorvex
