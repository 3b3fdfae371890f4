#pragma once

#include <cstdint>

namespace dorvex::vdrive::preload {

// The kernel's filter for commands sent by a process without CAP_SYS_RAWIO through a node
// that filters (a block device, or a generic node opened read-only): the reading commands
// pass, the writing ones only on a node opened for writing, and nothing else (the vendor
// opcodes DFh and F3h among them) passes.
bool CommandAllowed(uint8_t opcode, bool openForWrite);

// Whether this process has CAP_SYS_RAWIO in its effective set.
bool ProcessHasRawIo();

}  // namespace dorvex::vdrive::preload
