#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

namespace dorvex {

// What SET CD SPEED is given for a scan speed in X: the maximum (0xFFFF) for 0, and for
// anything else trunc(speed) times the CD (176) or DVD (1385) factor as both read and write
// speed. A speed that truncates to nothing (below 1, negative, not a number) also means the
// maximum, rather than asking the drive for 0 kB/s.
struct ScanSpeedSetting {
  bool maximum = true;
  uint32_t x = 0;
};
ScanSpeedSetting ScanSpeedFor(float speed);

// SetSpeeds for a scan routine: `dvdFactor` picks 1385 kB/s per X, otherwise 176.
bool SetScanSpeed(AtapiDevice& dev, float speed, bool dvdFactor);

}  // namespace dorvex
