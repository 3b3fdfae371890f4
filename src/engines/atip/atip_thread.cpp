/*
 * Runs one ATIP/ADIP test: detects the disc kind, checks the LBA range, picks the groove or write
 * routine for CD or DVD, then closes measuring and keeps the run's outcome.
 */
#include "engines/atip/atip_thread.h"

#include "drive/identify/disc_kind.h"
#include "engines/atip/routines.h"

namespace dorvex {

AtipThread::AtipThread(const TestParams::Atip& params, const TestFrame& frame)
    : TestThread(frame), params_(params) {}

void AtipThread::Execute() {
  if (params_.device == nullptr) return;
  AtapiDevice& dev = *params_.device;
  state_.discKind = DetectDiscKind(dev);
  const bool dvd = IsDvdKind(state_.discKind);
  AtipRun run(dev, params_, state_, Frame(), dvd);
  // An end not past the start, such as 100 to 100, or a negative start fails without running any
  // routine.
  if (params_.endLba <= params_.startLba || params_.startLba < 0) {
    run.FailShown("Test range error !");
  } else if (dvd) {
    params_.writeFirst ? RunAdipWriteScan(run) : RunAdipScan(run);
  } else {
    params_.writeFirst ? RunAtipWriteScan(run) : RunAtipScan(run);
  }
  // Reached on every path, including the range failure, so measuring is closed whatever the
  // routine did.
  run.CloseMeasuring();
  outcome_ = run.Outcome();
}

void AtipThread::Failed(const std::string& reason) {
  outcome_ = {ScanEnd::kFailed, reason};
}

}  // namespace dorvex
