#pragma once

#include "virtual/command.h"

// The command handlers, grouped by file: primary commands (spc_commands.cpp), mode pages
// (mode_commands.cpp), configuration (configuration_commands.cpp), disc structure
// (disc_info_commands.cpp, dvd_structure_commands.cpp), media access (access_commands.cpp),
// region (region_commands.cpp), writing and formatting (write_commands.cpp) and the vendor
// family (vendor_commands.cpp).
namespace dorvex::vdrive::handlers {

Sense TestUnitReady(Command& c);
Sense RequestSense(Command& c);
Sense Inquiry(Command& c);
Sense StartStopUnit(Command& c);
Sense PreventAllowRemoval(Command& c);
Sense ReadBuffer(Command& c);

Sense ModeSense10(Command& c);
Sense ModeSelect10(Command& c);

Sense GetConfiguration(Command& c);
Sense GetEventStatus(Command& c);

Sense ReadCapacity(Command& c);
Sense ReadFormatCapacities(Command& c);
Sense ReadTocPmaAtip(Command& c);
Sense ReadDiscInformation(Command& c);
Sense ReadTrackInformation(Command& c);
Sense ReadDvdStructure(Command& c);
Sense ReadSubChannel(Command& c);

Sense Read10(Command& c);
Sense ReadCd(Command& c);
Sense Seek10(Command& c);
Sense SetCdSpeed(Command& c);
Sense SetStreaming(Command& c);
Sense GetPerformance(Command& c);

Sense Write10(Command& c);
Sense SynchronizeCache(Command& c);
Sense CloseTrackSession(Command& c);
Sense FormatUnit(Command& c);

Sense ReserveTrack(Command& c);
Sense ReadBufferCapacity(Command& c);
Sense SendCueSheet(Command& c);
Sense Blank(Command& c);

Sense ReportKey(Command& c);
Sense SendKey(Command& c);

Sense VendorDf(Command& c);
Sense VendorF3(Command& c);

}  // namespace dorvex::vdrive::handlers
