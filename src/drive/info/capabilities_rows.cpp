#include "drive/info/capabilities_rows.h"

#include <algorithm>

#include "drive/commands/spc.h"
#include "system/text.h"

namespace dorvex {

namespace {
constexpr double kDvdUnit = 1385.0;
constexpr uint32_t kCdUnit = 176;
// Write speed descriptors: count at bytes 30-31, 4 bytes each from byte 32 (byte 1 bits 1-0
// rotation control, bytes 2-3 speed).
constexpr size_t kDescriptorCount = 30;
constexpr size_t kDescriptors = 32;
constexpr size_t kDescriptorSize = 4;

std::string RotationText(uint8_t rotationControl) {
  return rotationControl != 0 ? "CAV" : "CLV";
}
}  // namespace

std::string DvdSpeedText(double kbps) {
  return FormatFixed(kbps / kDvdUnit, 4, 1) + "x";
}

std::string CdSpeedText(uint32_t kbps) {
  return std::to_string(kbps / kCdUnit) + "x";
}

bool CapabilitiesPage::Read(AtapiDevice& dev) {
  page_.clear();
  if (!ModeSense10(dev, {.dbd = 1, .page = 0x2A, .allocation = 4096})) return false;
  // The page follows the 8-byte header and any block descriptors (bytes 6-7) the drive sent.
  const std::span<const uint8_t> data = dev.Received();
  const size_t start = 8 + static_cast<size_t>(dev.GetBE16(6));
  if (start < data.size()) page_.assign(data.begin() + static_cast<ptrdiff_t>(start), data.end());
  return true;
}

void CapabilitiesPage::AppendWriteSpeedRows(std::vector<InfoRow>& rows, bool dvd) const {
  auto speedText = [dvd](uint16_t kbps) { return dvd ? DvdSpeedText(kbps) : CdSpeedText(kbps); };
  rows.push_back({"Current Write Speed",
                  speedText(CurrentWriteSpeed()) + " " + RotationText(RotationControl())});

  // Only descriptors both counted and transferred.
  const size_t sent =
      page_.size() > kDescriptors ? (page_.size() - kDescriptors) / kDescriptorSize : 0;
  const size_t count = std::min<size_t>(Be16(kDescriptorCount), sent);
  int n = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t d = kDescriptors + i * kDescriptorSize;
    const uint16_t speed = Be16(d + 2);
    if (speed > MaxWriteSpeed()) continue;
    rows.push_back({"Write Speed Performance Descriptor " + std::to_string(++n),
                    speedText(speed) + " " + RotationText(Byte(d + 1) & 3)});
  }
}

}  // namespace dorvex
