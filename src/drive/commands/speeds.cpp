/*
 * Converts X multiples into the kB/s values that SET CD SPEED takes and sends them as the read and
 * write speeds.
 */
#include "drive/commands/speeds.h"

#include <algorithm>

#include "drive/commands/mmc.h"

namespace dorvex {

uint16_t SpeedKbps(bool dvd, uint32_t x) {
  // The 64-bit product cannot wrap. CD 300x gives 52800, and DVD 48x gives 66480, which is clamped
  // to 65535.
  const uint64_t kbps = uint64_t{x} * (dvd ? kDvdSpeedFactor : kCdSpeedFactor);
  return static_cast<uint16_t>(std::min<uint64_t>(kbps, kMaximumSpeed));
}

bool SetSpeeds(AtapiDevice& dev, bool maximum, bool dvd, uint32_t readX, uint32_t writeX) {
  if (maximum) return SetCdSpeed(dev, 0, kMaximumSpeed, kMaximumSpeed, 0);
  return SetCdSpeed(dev, 0, SpeedKbps(dvd, readX), SpeedKbps(dvd, writeX), 0);
}

}  // namespace dorvex
