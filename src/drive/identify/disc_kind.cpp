#include "drive/identify/disc_kind.h"

#include <array>

#include "drive/commands/mmc.h"
#include "drive/identify/drive_kind.h"

namespace dorvex {

namespace {

constexpr std::array<const char*, disc::kCount> kDiscKindNames = {
    "NO MEDIA             ", "UNKNOWN              ", "CD-ROM               ",
    "CDR                  ", "CDR                  ", "CDR (A-)             ",
    "CDR (A+)             ", "CDR (B-)             ", "CDR (B+)             ",
    "CDR (C-)             ", "CDR (C+)             ", "NORMAL CD-RW         ",
    "HIGH SPEED CD-RW     ", "ULTRA SPEED CD-RW 24X", "ULTRA SPEED CD-RW 32X",
    "DVD-ROM              ", "DVD-RAM              ", "DVD-R                ",
    "DVD-RW               ", "DVD+RW               ", "DVD+R                ",
    "DVD+R DL             ",
};

struct CodeKind {
  uint16_t code;
  uint8_t kind;
};

// Book types of the DVD physical format (byte 4 bits 7-4).
constexpr std::array<CodeKind, 7> kBookTypes = {{
    {0, disc::kDvdRom},
    {1, disc::kDvdRam},
    {2, disc::kDvdMinusR},
    {3, disc::kDvdMinusRw},
    {9, disc::kDvdPlusRw},
    {10, disc::kDvdPlusR},
    {14, disc::kDvdPlusRDl},
}};

// Current profiles of GET CONFIGURATION.
constexpr std::array<CodeKind, 11> kProfiles = {{
    {0x08, disc::kCdRom},
    {0x09, disc::kCdr + 2},  // CD-R without ATIP sub-type: "CDR (A-)"
    {0x0A, disc::kNormalCdRw},
    {0x10, disc::kDvdRom},
    {0x11, disc::kDvdMinusR},
    {0x12, disc::kDvdRam},
    {0x13, disc::kDvdMinusRw},
    {0x14, disc::kDvdMinusRw},
    {0x1A, disc::kDvdPlusRw},
    {0x1B, disc::kDvdPlusR},
    {0x2B, disc::kDvdPlusRDl},
}};

constexpr std::array<uint8_t, 4> kCdRwSubTypes = {disc::kNormalCdRw, disc::kHighSpeedCdRw,
                                                  disc::kUltraSpeedCdRw24, disc::kUltraSpeedCdRw32};

constexpr uint8_t kDriveKindCdRom = 1;

// Physical format information (READ DVD STRUCTURE format 0): byte 4 book type and version,
// bytes 8-11 the start of the data area, whose second byte is 03h on every DVD.
bool ReadPhysicalFormat(AtapiDevice& dev, uint16_t allocation) {
  return ReadDvdStructure(dev, 0, 0, 0, allocation, 0, 0);
}

// The current profile (header bytes 6-7) as a kind; `otherwise` when it cannot be read.
uint8_t KindFromCurrentProfile(AtapiDevice& dev, uint8_t otherwise) {
  if (!GetConfiguration(dev, 0, 0, 204, 0)) return otherwise;
  return KindFromProfile(dev.GetBE16(6), otherwise);
}

}  // namespace

std::string DiscKindName(uint8_t kind) {
  return kind < kDiscKindNames.size() ? kDiscKindNames[kind] : kDiscKindNames[disc::kUnknown];
}

uint8_t KindFromBookType(uint8_t bookType) {
  for (const CodeKind& row : kBookTypes) {
    if (row.code == bookType) return row.kind;
  }
  return disc::kUnknown;
}

uint8_t KindFromProfile(uint16_t profile, uint8_t otherwise) {
  for (const CodeKind& row : kProfiles) {
    if (row.code == profile) return row.kind;
  }
  return otherwise;
}

uint8_t KindFromAtip(uint8_t subType, bool rewritable) {
  if (rewritable) return subType < kCdRwSubTypes.size() ? kCdRwSubTypes[subType] : disc::kUnknown;
  return subType <= 7 ? static_cast<uint8_t>(disc::kCdr + subType) : disc::kUnknown;
}

uint8_t DetectDiscKind(AtapiDevice& dev, const std::atomic<bool>* stop) {
  dev.WaitReady(120, stop);
  if (dev.SenseIs(2, 0x3A)) return disc::kNoMedia;
  const uint8_t driveKind = DetectDriveKind(dev);

  if (ReadPhysicalFormat(dev, 16)) {
    uint8_t provisional = disc::kUnknown;
    bool dvd = true;
    if (dev.Received().size() >= 4) {
      dvd = dev.GetByte(9) == 3;
      provisional = KindFromBookType(dev.GetByte(4) >> 4);
    }
    if (dvd) return KindFromCurrentProfile(dev, provisional);
  }

  // ATIP: byte 6 bit 6 marks CD-RW, bits 5-3 the disc sub-type; a data length (bytes 0-1)
  // above 4 means the descriptor is there.
  if (ReadTocPmaAtip(dev, 0, 4, 0, 24, 0) && dev.GetByte(1) > 4 && dev.Received().size() > 6) {
    const uint8_t b6 = dev.GetByte(6);
    return KindFromAtip((b6 >> 3) & 7, (b6 & 0x40) != 0);
  }

  if (driveKind == kDriveKindCdRom) return disc::kCdRom;
  return KindFromCurrentProfile(dev, disc::kUnknown);
}

std::string CurrentDiscKindName(AtapiDevice& dev) {
  return DiscKindName(DetectDiscKind(dev));
}

uint8_t DvdBookType(AtapiDevice& dev) {
  dev.WaitReady(120);
  if (dev.SenseIs(2, 0x3A)) return disc::kNoMedia;
  if (!ReadPhysicalFormat(dev, 16) || dev.Received().size() <= 3 || dev.GetByte(9) != 3) {
    return disc::kUnknown;
  }
  const uint8_t b4 = dev.GetByte(4);
  if (b4 >= 0xF0) return disc::kUnknown;
  return KindFromBookType(b4 >> 4);
}

uint8_t LayerCount(AtapiDevice& dev) {
  if (!ReadPhysicalFormat(dev, 36) || dev.Received().size() <= 6) return 0;
  return static_cast<uint8_t>(((dev.GetByte(6) >> 5) & 3) + 1);
}

uint32_t Layer0Sectors(AtapiDevice& dev, bool enable) {
  if (!enable || !ReadPhysicalFormat(dev, 256) || dev.Received().size() < 20) return 0;
  // A single-layer disc leaves the end of layer 0 at zero: no layer 0 to measure.
  const uint32_t start = dev.GetBE32(8);
  const uint32_t end = dev.GetBE32(16);
  return end >= start ? end - start + 1 : 0;
}

}  // namespace dorvex
