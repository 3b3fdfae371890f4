#pragma once

#include "virtual/command.h"

// The vendor family's measuring commands (measure_commands.cpp), reached through the DFh and
// F3h sub-code switches of vendor_commands.cpp.
namespace dorvex::vdrive::handlers {

Sense DiagPrepare(Command& c);
Sense DiagSetMode(Command& c);
Sense DiagSession(Command& c);
Sense DiagSeek(Command& c);
Sense DiagNext(Command& c);
Sense DiagNextAtip(Command& c);
Sense DiagRead(Command& c);
Sense ErrorReport(Command& c);

}  // namespace dorvex::vdrive::handlers
