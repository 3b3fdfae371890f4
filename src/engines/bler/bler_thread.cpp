/*
 * Runs one error-rate scan: it checks the LBA range and detects the disc and drive kinds, then
 * picks the DVD PI/PIF scan (after checking all three sums), the CD status-read scan on DVD-ROM
 * drives or the CD vendor-counter scan. Afterwards it closes the measuring mode and keeps the
 * outcome for the caller.
 */
#include "engines/bler/bler_thread.h"

#include "drive/identify/disc_kind.h"
#include "drive/identify/drive_kind.h"
#include "engines/bler/routines.h"

namespace dorvex {

BlerThread::BlerThread(const TestParams::ErrorRate& params, const TestFrame& frame)
    : TestThread(frame), params_(params) {}

void BlerThread::Execute() {
  if (params_.device == nullptr) return;
  AtapiDevice& dev = *params_.device;
  BlerRun run(dev, params_, state_, Frame());

  // An empty or reversed range, such as start 100 and end 100, fails before any drive command is
  // sent.
  if (params_.endLba <= params_.startLba || params_.startLba < 0) {
    run.Status("Test range error !");
    run.FailShown("Test range error !");
    outcome_ = run.Outcome();
    return;
  }
  state_.discKind = DetectDiscKind(dev);
  state_.driveKind = DetectDriveKind(dev);
  if (IsDvdKind(state_.discKind)) {
    if (!SumValid(params_.piSum) || !SumValid(params_.piSumSeparate) || !SumValid(params_.pifSum)) {
      run.Status(kSumRefused);
      run.FailShown(kSumRefused);
    } else {
      // Only a disc that says it has two layers gets the layer change.
      RunDvdScan(run, LayerCount(dev) == 2);
    }
  } else if (state_.driveKind == DriveKind::kDvdRom) {
    // DVD-ROM drives read CD counts through the status read.
    RunCdStatusScan(run);
  } else {
    RunCdVendorScan(run);
  }
  run.CloseMeasuring();
  outcome_ = run.Outcome();
}

void BlerThread::Failed(const std::string& reason) {
  outcome_ = {ScanEnd::kFailed, reason};
}

}  // namespace dorvex
