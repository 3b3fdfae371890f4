#pragma once

#include <array>
#include <cstdint>

#include "virtual/command.h"

namespace dorvex::vdrive {

// How the drive treats a command before its handler runs.
enum CommandFlag : uint8_t {
  kNeedsMedium = 1 << 0,       // fails with the not-ready sense when no readable disc is ready
  kIgnoresAttention = 1 << 1,  // runs with a unit attention pending, leaving it pending
  kVendor = 1 << 2,            // a command of the vendor family's firmware
};

struct CommandEntry {
  Handler handler = nullptr;  // null: the opcode is unknown (05/20/00)
  uint8_t flags = 0;
  double baseSeconds = 0.0001;  // time the command takes besides its extra work
};

// Opcode -> entry. New commands are added in command_table.cpp.
const std::array<CommandEntry, 256>& CommandTable();

// Bytes in a CDB of this opcode's group (6, 10, 12 or 16).
size_t CdbLength(uint8_t opcode);

}  // namespace dorvex::vdrive
