#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

namespace dorvex {

// kB/s of one X: the nominal 1x rates of DVD and CD.
inline constexpr uint32_t kDvdSpeedFactor = 1385;
inline constexpr uint32_t kCdSpeedFactor = 176;
// SET CD SPEED's "as fast as the drive can" value.
inline constexpr uint16_t kMaximumSpeed = 0xFFFF;

// The kB/s SET CD SPEED is given for x times the DVD or CD rate; speeds beyond the 16-bit
// field are sent as the maximum rather than wrapped to a slow speed.
uint16_t SpeedKbps(bool dvd, uint32_t x);

// SET CD SPEED (rotation 0, control 0): with `maximum` both speeds 0xFFFF, otherwise read X
// and write X times the DVD or CD factor.
bool SetSpeeds(AtapiDevice& dev, bool maximum, bool dvd, uint32_t readX, uint32_t writeX);

}  // namespace dorvex
