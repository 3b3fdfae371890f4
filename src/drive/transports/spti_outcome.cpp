#include "drive/transports/spti_outcome.h"

#include <algorithm>

#include "drive/command_result.h"

namespace dorvex::spti {

PassThroughResult Outcome(const Completion& completion) {
  PassThroughResult result;
  if (!completion.callSucceeded) {
    result.sysError = static_cast<int>(completion.lastError);
    if (completion.lastError == kErrorSemaphoreTimeout) {
      result.failureCode = errcode::kTimeout;
    } else {
      result.failureCode = errcode::kTransport;
    }
    return result;
  }
  result.status = completion.scsiStatus;
  const size_t n = std::min(completion.sense.size(), result.sense.size());
  std::copy_n(completion.sense.begin(), n, result.sense.begin());
  result.senseLength = static_cast<uint8_t>(n);
  // A system that reports more than was asked for moved no more than the buffer holds.
  const uint32_t moved = std::min(completion.transferred, completion.requested);
  result.resid = static_cast<int32_t>(completion.requested - moved);
  return result;
}

}  // namespace dorvex::spti
