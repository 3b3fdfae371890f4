#include "engines/frame/scan_speed.h"

#include <cmath>

#include "drive/commands/speeds.h"

namespace dorvex {

ScanSpeedSetting ScanSpeedFor(float speed) {
  const double whole = std::trunc(static_cast<double>(speed));
  // Beyond 65535 X the 16-bit field is the maximum anyway.
  if (!(whole >= 1.0)) return {true, 0};
  if (whole > 65535.0) return {true, 0};
  return {false, static_cast<uint32_t>(whole)};
}

bool SetScanSpeed(AtapiDevice& dev, float speed, bool dvdFactor) {
  const ScanSpeedSetting s = ScanSpeedFor(speed);
  return SetSpeeds(dev, s.maximum, dvdFactor, s.x, s.x);
}

}  // namespace dorvex
