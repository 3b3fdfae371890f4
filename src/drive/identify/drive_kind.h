#pragma once

#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

namespace dorvex {

// The name table row of a kind: 9 characters, blank-padded ("CD-ROM   ").
std::string DriveKindName(DriveKind kind);

// The drive's family from its capabilities page and, for DVD writers, its profile list.
DriveKind DetectDriveKind(AtapiDevice& dev);
// The capabilities page says the drive writes CD-R.
bool CanWriteCdr(AtapiDevice& dev);

}  // namespace dorvex
