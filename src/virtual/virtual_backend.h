#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drive/transport.h"
#include "virtual/virtual_drive.h"

namespace dorvex::vdrive {

// The back end of virtual drives: one emulated drive per SPEC, listed as "vd0", "vd1", ... on
// host adapters 9, 10, ... The drives live in the back end, so a drive keeps its state (tray,
// disc, region, settings) when it is closed and opened again. Null with the reason in `error`
// when a SPEC is not understood. `pace` as in VirtualClock::SetPace.
std::unique_ptr<Backend> MakeVirtualBackend(const std::vector<std::string>& specs, double pace,
                                            std::string& error);
// A back end of drives made by the caller, who may keep a pointer to one to act as the user
// at the drive (take the disc off an open tray, put another one in).
std::unique_ptr<Backend> MakeVirtualBackend(std::vector<std::unique_ptr<VirtualDrive>> drives);

// The SPECs of DORVEX_VIRTUAL_DRIVES (comma separated; blanks around each are ignored, empty
// items skipped). Empty when the variable is not set.
std::vector<std::string> VirtualDrivesFromEnvironment();
// The same split of any such list.
std::vector<std::string> SplitVirtualDriveSpecs(const std::string& list);

}  // namespace dorvex::vdrive

namespace dorvex {
using vdrive::MakeVirtualBackend;
using vdrive::SplitVirtualDriveSpecs;
using vdrive::VirtualDrivesFromEnvironment;
}  // namespace dorvex
