/*
 * Turns a one-byte error code into a message. Named codes are matched first, then a range fallback
 * applies.
 */
#include "drive/command_result.h"

namespace dorvex {

const char* ErrorCodeText(uint8_t code) {
  switch (code) {
    case errcode::kBusy: return "drive busy";
    case errcode::kReservationConflict: return "reservation conflict";
    case errcode::kNoSense: return "check condition without sense data";
    case errcode::kBusFree: return "unexpected bus free";
    case errcode::kNoConnect: return "device not connected";
    case errcode::kTransport: return "no device, or the pass-through call failed";
    case errcode::kOverrun: return "data overrun";
    case errcode::kMessageReject: return "message rejected";
    case errcode::kBusReset: return "bus reset";
    case errcode::kParity: return "parity error";
    case errcode::kPhase: return "bus phase error";
    case errcode::kTimeout: return "command timed out";
    default: break;
  }
  // This fallback sees only codes the switch did not name. Codes up to 0x0F read as a plain check
  // condition, so 0x05 gives "check condition"; anything above gives "unknown error".
  if (code <= 0x0F) return "check condition";
  return "unknown error";
}

}  // namespace dorvex
