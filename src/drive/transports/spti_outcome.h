#pragma once

#include <cstdint>
#include <span>

#include "drive/transport.h"

namespace dorvex::spti {

// Windows' error code of a pass-through call that ran out of time (ERROR_SEM_TIMEOUT).
inline constexpr uint32_t kErrorSemaphoreTimeout = 121;

// What the system handed back for one IOCTL_SCSI_PASS_THROUGH_DIRECT request.
struct Completion {
  bool callSucceeded = false;
  uint32_t lastError = 0;          // GetLastError() of a failed call
  uint8_t scsiStatus = 0;          // ScsiStatus
  uint32_t requested = 0;          // DataTransferLength as sent
  uint32_t transferred = 0;        // DataTransferLength as returned
  std::span<const uint8_t> sense;  // the sense area, SenseInfoLength bytes as returned
};

// The executor's view of it: a failed call is a timeout (error 121) or a transport failure
// with the system's code; a call that reached the drive gives its SCSI status, the sense and
// the residue of what the system reports moved.
PassThroughResult Outcome(const Completion& completion);

}  // namespace dorvex::spti
