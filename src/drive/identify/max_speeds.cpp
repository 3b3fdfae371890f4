#include "drive/identify/max_speeds.h"

#include "drive/commands/mmc.h"
#include "drive/identify/drive_kind.h"

namespace dorvex {

namespace {
// Write speed descriptors follow the 8-byte header; the first one's read speed is at bytes
// 16-19 and its write speed at 20-23. The data length (bytes 0-3) counts from byte 4.
constexpr uint8_t kWriteSpeedDescriptors = 3;
constexpr uint32_t kOneDescriptor = 4 + 16;
bool ReadWriteSpeeds(AtapiDevice& dev, size_t needed) {
  return GetPerformance(dev,
                        {.maxDescriptors = 50, .type = kWriteSpeedDescriptors, .length = 1024}) &&
         dev.Received().size() >= needed && dev.GetBE32(0) >= kOneDescriptor;
}
}  // namespace

double MaxReadSpeed(AtapiDevice& dev) {
  return ReadWriteSpeeds(dev, 20) ? static_cast<double>(dev.GetBE32(16)) : 0.0;
}

double MaxWriteSpeed(AtapiDevice& dev) {
  if (!CanWriteCdr(dev)) return 0.0;
  return ReadWriteSpeeds(dev, 24) ? static_cast<double>(dev.GetBE32(20)) : 0.0;
}

}  // namespace dorvex
