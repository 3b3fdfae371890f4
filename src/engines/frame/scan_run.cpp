/*
 * Turns a run's recorded outcome into its last status text and keeps the vendor measuring mode
 * balanced. Fail and SetFailed only record a failure, and Finish reports it later. The flag is set
 * before the start command is sent, so the destructor sends the stop only after a start was
 * attempted.
 */
#include "engines/frame/scan_run.h"

#include "drive/commands/vendor.h"
#include "drive/tables/sense_table.h"

namespace dorvex {

ScanRun::~ScanRun() {
  CloseMeasuring();
}

void ScanRun::Finish() {
  // A stop outranks a recorded failure: such a run still ends as kCancelled.
  if (Stopped()) {
    outcome_.end = ScanEnd::kCancelled;
    frame_.Status(kCancelledText, StatusKind::kCancelled);
  } else if (outcome_.end == ScanEnd::kFailed) {
    Status(outcome_.reason);
  } else {
    outcome_.end = ScanEnd::kDone;
    frame_.Status(kDoneText, StatusKind::kDone);
  }
}

void ScanRun::Fail(const std::string& what) {
  SetFailed(what + ": " + SenseText(dev_));
}

void ScanRun::SetFailed(const std::string& reason) {
  outcome_.end = ScanEnd::kFailed;
  outcome_.reason = reason;
}

bool ScanRun::OpenMeasuring() {
  measuring_ = true;
  return DiagSession(dev_, kDiagSessionStart);
}

void ScanRun::CloseMeasuring() {
  if (!measuring_) return;
  measuring_ = false;
  DiagSession(dev_, kDiagSessionStop);
}

void ScanRun::ForceCloseMeasuring() {
  measuring_ = false;
  DiagSession(dev_, kDiagSessionStop);
}

}  // namespace dorvex
