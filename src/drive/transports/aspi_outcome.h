#pragma once

#include <optional>

#include "drive/transport.h"
#include "drive/transports/aspi_abi.h"

namespace dorvex::aspi {

// What a finished execute request says, in the executor's terms: completed is good (the whole
// length moved, as ASPI reports no residue); a check condition carries the sense; the host
// adapter states and the busy and reservation target states become their error codes.
PassThroughResult ExecuteOutcome(const SrbExecuteScsiCommand& request);

// The message of a manager that cannot be used, by the status of GetASPI32SupportInfo;
// nothing for status 1 (ready).
std::optional<LoadError> SupportStatusError(uint8_t status);

}  // namespace dorvex::aspi
