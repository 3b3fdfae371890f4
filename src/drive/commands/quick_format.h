#pragma once

#include "drive/atapi_device.h"

namespace dorvex {

// The FORMAT UNIT parameter list of a quick grow of a DVD-RW's last session (format type
// 0x13, not immediate): 00 80 00 08 00 00 00 00 4C 00 00 10.
inline constexpr uint8_t kQuickGrowFormatList[12] = {0x00, 0x80, 0x00, 0x08, 0x00, 0x00,
                                                     0x00, 0x00, 0x4C, 0x00, 0x00, 0x10};

// Clears DataOut over its current length, builds the quick-grow list in it and sends FORMAT
// UNIT (cmplist 0, control 0, parameter length 12).
bool QuickFormatDvdRw(AtapiDevice& dev);

}  // namespace dorvex
