/*
 * Builds an error-rate routine's context, wiring its reports to the frame's reporter, and records
 * cancellation or a shown failure as the scan's end.
 */
#include "engines/bler/bler_run.h"

#include "engines/bler/routines.h"

namespace dorvex {

// Needs a non-null data-in buffer of nonzero length.
bool HasDataBuffer(AtapiDevice& dev) {
  return dev.DataIn() != nullptr && dev.DataInLength() > 0;
}

BlerRun::BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state,
                 const TestFrame& frame)
    : ScanRun(dev, frame),
      params_(params),
      state_(state),
      reports_(params, state, frame.GetReporter()) {}

void BlerRun::CancelSilently() {
  SetEnd(ScanEnd::kCancelled);
}

void BlerRun::FailShown(const std::string& message) {
  SetFailed(message);
}

}  // namespace dorvex
