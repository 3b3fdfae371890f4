#pragma once

#include <cstdint>
#include <string>

#include "drive/atapi_device.h"

namespace dorvex {

// Drive families: 0 UNKNOWN, 1 CD-ROM, 2 DVD-ROM, 3 CD-RW, 4 COMBO, 5 DVD-R, 6 DVD+R,
// 7 DVD+RW, 8 DVD-RW, 9 DVD+R/+RW, 10 DVD-R/-RW, 11 DVD DUAL.
inline constexpr uint8_t kDriveKindCount = 12;

// The name table row of a kind: 9 characters, blank-padded ("CD-ROM   ").
std::string DriveKindName(uint8_t kind);

// The drive's family from its capabilities page and, for DVD writers, its profile list.
uint8_t DetectDriveKind(AtapiDevice& dev);
// The capabilities page says the drive writes CD-R.
bool CanWriteCdr(AtapiDevice& dev);

}  // namespace dorvex
