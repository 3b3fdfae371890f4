/*
 * Translates the fields of a finished ASPI request into the Linux-style PassThroughResult, and the
 * support-info status into a load error. The order of checks sets the priority: a completed status
 * comes first, then a check condition whose sense was fetched, then a host adapter failure, and
 * last the target status.
 */
#include "drive/transports/aspi_outcome.h"

#include <algorithm>

#include "drive/command_result.h"

namespace dorvex::aspi {

namespace {

// The executor's code for a host adapter state; 0 when the state names no failure of its own.
uint8_t HostAdapterCode(uint8_t state) {
  // Returns 0 for kHaOk and any state not listed, so the caller falls through to the target
  // status.
  switch (state) {
    case kHaTimeout:
    case kHaCommandTimeout:
      return errcode::kTimeout;
    case kHaMessageReject:
      return errcode::kMessageReject;
    case kHaBusReset:
      return errcode::kBusReset;
    case kHaParityError:
      return errcode::kParity;
    case kHaRequestSenseFailed:
      return errcode::kNoSense;
    case kHaSelectionTimeout:
      return errcode::kNoConnect;
    case kHaDataOverrun:
      return errcode::kOverrun;
    case kHaUnexpectedBusFree:
      return errcode::kBusFree;
    case kHaPhaseError:
      return errcode::kPhase;
    default:
      return 0;
  }
}

}  // namespace

PassThroughResult ExecuteOutcome(const SrbExecuteScsiCommand& request) {
  PassThroughResult result;
  // The sense area is kept whatever the outcome; the executor reads it only where it counts.
  const size_t senseBytes = std::min<size_t>(request.senseLength, sizeof request.sense);
  std::copy_n(request.sense, std::min(senseBytes, result.sense.size()), result.sense.begin());
  result.senseLength = static_cast<uint8_t>(senseBytes);

  // A completed request is reported as good whatever the adapter and target fields hold.
  if (request.header.status == kCompleted) {
    result.status = kTargetGood;
    return result;
  }
  // A check condition counts only when the manager fetched sense; if fetching failed, the host
  // code below gives kNoSense instead.
  if (request.targetStatus == kTargetCheckCondition &&
      request.hostAdapterStatus != kHaRequestSenseFailed) {
    result.status = kTargetCheckCondition;
    return result;
  }
  // Adapter failures outrank the target status: status error with adapter 0x11 and target 0 yields
  // kNoConnect.
  if (const uint8_t code = HostAdapterCode(request.hostAdapterStatus)) {
    result.failureCode = code;
    return result;
  }
  // Reached with an adapter state of OK or unlisted. An aborted request with a good target status
  // ends here as kTransport.
  switch (request.targetStatus) {
    case kTargetBusy:
      result.failureCode = errcode::kBusy;
      break;
    case kTargetReservationConflict:
      result.failureCode = errcode::kReservationConflict;
      break;
    default:
      result.failureCode = errcode::kTransport;
      break;
  }
  return result;
}

// Only completed means usable. Codes without a case, such as kNoAdapters, get the generic
// initialization message.
std::optional<LoadError> SupportStatusError(uint8_t status) {
  switch (status) {
    case kCompleted:
      return std::nullopt;
    case kOldManager:
      return LoadError{"GetASPISupportInfo:", "Old ASPI manager."};
    case kIllegalMode:
      return LoadError{"GetASPISupportInfo:", "ASPI for Windows does not support real mode."};
    case kNoAspi:
      return LoadError{"GetASPISupportInfo:", "Could not find the ASPI manager."};
    default:
      return LoadError{"GetASPISupportInfo:", "Error initializing ASPI."};
  }
}

}  // namespace dorvex::aspi
