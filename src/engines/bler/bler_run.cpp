#include "engines/bler/bler_run.h"

#include "engines/bler/routines.h"

namespace dorvex {

bool HasDataBuffer(AtapiDevice& dev) {
  return dev.DataIn() != nullptr && dev.DataInLength() > 0;
}

BlerRun::BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state,
                 Reporter& reporter, const std::atomic<bool>& stop)
    : ScanRun(dev, reporter, stop),
      params_(params),
      state_(state),
      reports_(params, state, reporter) {}

void BlerRun::CancelSilently() {
  SetEnd(ScanEnd::kCancelled);
}

void BlerRun::FailShown(const std::string& message) {
  SetFailed(message);
}

}  // namespace dorvex
