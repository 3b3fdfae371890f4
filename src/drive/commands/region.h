#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// The drive's DVD region (RPC-II) through REPORT KEY / SEND KEY.
namespace dorvex {

// The region mask that allows only `region` (1..8): all bits set but bit region - 1.
uint8_t RegionMask(int region);

// The region a mask names: 0 for 0xFF (no region set), else the 1-based position of the
// highest set bit of the inverted mask.
int RegionFromMask(uint8_t mask);

// SEND KEY (key class 0, parameter length 8, agid 0, key format 6 RPC structure) with the
// parameter list 00 06 00 00, mask, 00 00 00. A region outside 1..8 is false without a
// command.
bool SetRegion(AtapiDevice& dev, int region);

// REPORT KEY (lba 0, key class 0, allocation 8, agid 0, key format 8 RPC state): the region
// of the mask in byte 5 (see RegionFromMask); -1 when the command fails or the drive sends
// fewer than 6 bytes.
int ReportRegion(AtapiDevice& dev);

}  // namespace dorvex
