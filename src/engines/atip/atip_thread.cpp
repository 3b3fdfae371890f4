#include "engines/atip/atip_thread.h"

#include <exception>

#include "drive/identify/disc_kind.h"
#include "engines/atip/routines.h"

namespace dorvex {

AtipThread::AtipThread(const TestParams::Atip& params, Dispatcher& dispatcher)
    : TestThread(dispatcher, params.statusBar), params_(params) {}

AtipThread::~AtipThread() {
  Wait();
}

void AtipThread::Execute() {
  if (params_.device == nullptr) return;
  AtapiDevice& dev = *params_.device;
  try {
    state_.discKind = DetectDiscKind(dev);
    const bool dvd = IsDvdKind(state_.discKind);
    AtipRun run(dev, params_, state_, GetDispatcher(), StopFlag(), dvd);
    if (params_.endLba <= params_.startLba || params_.startLba < 0) {
      run.FailShown("Test range error !");
    } else if (dvd) {
      params_.writeFirst ? RunAdipWriteScan(run) : RunAdipScan(run);
    } else {
      params_.writeFirst ? RunAtipWriteScan(run) : RunAtipScan(run);
    }
    run.CloseMeasuring();
    outcome_ = run.Outcome();
  } catch (const std::exception& e) {
    // A failure thrown inside a routine ends the test without a text.
    outcome_.end = ScanEnd::kFailed;
    outcome_.reason = e.what();
  }
}

}  // namespace dorvex
