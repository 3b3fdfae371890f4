/*
 * Works out the loaded disc's kind and DVD layer facts from drive answers, and names kinds from a
 * fixed table. DetectDiscKind tries the DVD physical format first, then the CD ATIP, then the
 * drive kind and the current profile. It maps codes through the book-type, profile and ATIP
 * sub-type tables. Each query issues a fresh command, and every GetByte reads the answer of the
 * latest command sent on dev, so the order of calls decides which bytes are read.
 */
#include "drive/identify/disc_kind.h"

#include <array>

#include "drive/commands/mmc.h"
#include "drive/identify/drive_kind.h"

namespace dorvex {

namespace {

// Indexed by Code(kind), so the rows must follow DiscKind's code order.
constexpr std::array<const char*, kDiscKindCount> kDiscKindNames = {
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
  DiscKind kind;
};

// Book types of the DVD physical format (byte 4 bits 7-4).
constexpr std::array<CodeKind, 7> kBookTypes = {{
    {0, DiscKind::kDvdRom},
    {1, DiscKind::kDvdRam},
    {2, DiscKind::kDvdMinusR},
    {3, DiscKind::kDvdMinusRw},
    {9, DiscKind::kDvdPlusRw},
    {10, DiscKind::kDvdPlusR},
    {14, DiscKind::kDvdPlusRDl},
}};

// Current profiles of GET CONFIGURATION.
constexpr std::array<CodeKind, 11> kProfiles = {{
    {0x08, DiscKind::kCdRom},
    {0x09, DiscKind::kCdrAMinus},  // CD-R without ATIP sub-type
    {0x0A, DiscKind::kNormalCdRw},
    {0x10, DiscKind::kDvdRom},
    {0x11, DiscKind::kDvdMinusR},
    {0x12, DiscKind::kDvdRam},
    {0x13, DiscKind::kDvdMinusRw},
    {0x14, DiscKind::kDvdMinusRw},
    {0x1A, DiscKind::kDvdPlusRw},
    {0x1B, DiscKind::kDvdPlusR},
    {0x2B, DiscKind::kDvdPlusRDl},
}};

// Indexed by the ATIP sub-type of a rewritable disc. Sub-types 4-7 fall outside the table and give
// kUnknown.
constexpr std::array<DiscKind, 4> kCdRwSubTypes = {DiscKind::kNormalCdRw, DiscKind::kHighSpeedCdRw,
                                                   DiscKind::kUltraSpeedCdRw24,
                                                   DiscKind::kUltraSpeedCdRw32};

// Physical format information (READ DVD STRUCTURE format 0): byte 4 book type and version,
// bytes 8-11 the start of the data area, whose second byte is 03h on every DVD.
bool ReadPhysicalFormat(AtapiDevice& dev, uint16_t allocation) {
  // The allocation limits how much is transferred. Callers pass 16 for the type check, 36 for the
  // layer count and 256 when bytes 8-19 are needed.
  return ReadDvdStructure(dev, {.format = kDvdFormatPhysical, .allocation = allocation});
}

// The current profile (header bytes 6-7) as a kind; `otherwise` when it cannot be read.
DiscKind KindFromCurrentProfile(AtapiDevice& dev, DiscKind otherwise) {
  // The current profile sits at bytes 6-7 of the configuration header.
  if (!GetConfiguration(dev, {.allocation = 204})) return otherwise;
  return KindFromProfile(dev.GetBE16(6), otherwise);
}

}  // namespace

std::string DiscKindName(DiscKind kind) {
  // An out-of-range code gives the UNKNOWN row rather than reading past the table.
  return Code(kind) < kDiscKindNames.size() ? kDiscKindNames[Code(kind)]
                                            : kDiscKindNames[Code(DiscKind::kUnknown)];
}

DiscKind KindFromBookType(uint8_t bookType) {
  for (const CodeKind& row : kBookTypes) {
    if (row.code == bookType) return row.kind;
  }
  return DiscKind::kUnknown;
}

DiscKind KindFromProfile(uint16_t profile, DiscKind otherwise) {
  for (const CodeKind& row : kProfiles) {
    if (row.code == profile) return row.kind;
  }
  return otherwise;
}

DiscKind KindFromAtip(uint8_t subType, bool rewritable) {
  if (rewritable)
    return subType < kCdRwSubTypes.size() ? kCdRwSubTypes[subType] : DiscKind::kUnknown;
  // Sub-types 0-7 map onto eight consecutive codes starting at kCdr, e.g. sub-type 2 gives
  // Code(kCdr) + 2.
  return subType <= 7 ? DiscKindFromCode(static_cast<uint8_t>(Code(DiscKind::kCdr) + subType))
                      : DiscKind::kUnknown;
}

DiscKind DetectDiscKind(AtapiDevice& dev, const std::atomic<bool>* stop) {
  // The result of the wait is ignored; the sense left behind decides no-media (key 2, ASC 3Ah).
  dev.WaitReady(120, stop);
  if (dev.SenseIs(2, 0x3A)) return DiscKind::kNoMedia;
  const DriveKind driveKind = DetectDriveKind(dev);

  if (ReadPhysicalFormat(dev, 16)) {
    DiscKind provisional = DiscKind::kUnknown;
    bool dvd = true;
    // A successful answer shorter than 4 bytes still counts as a DVD, and then only the profile
    // can name it.
    if (dev.Received().size() >= 4) {
      // Byte 9 is 03h on every DVD, so any other value sends detection on to the ATIP check.
      dvd = dev.GetByte(9) == 3;
      provisional = KindFromBookType(dev.GetByte(4) >> 4);
    }
    // The profile wins over the book type. The book-type guess is used only when GET CONFIGURATION
    // fails or names no listed profile.
    if (dvd) return KindFromCurrentProfile(dev, provisional);
  }

  // ATIP: byte 6 bit 6 marks CD-RW, bits 5-3 the disc sub-type; a data length (bytes 0-1)
  // above 4 means the descriptor is there.
  if (ReadTocPmaAtip(dev, {.format = kTocFormatAtip, .allocation = 24}) && dev.GetByte(1) > 4 &&
      dev.Received().size() > 6) {
    // For example, b6 = 0x50 has bit 6 set and sub-type (0x50 >> 3) & 7 = 2, giving
    // kUltraSpeedCdRw24.
    const uint8_t b6 = dev.GetByte(6);
    return KindFromAtip((b6 >> 3) & 7, (b6 & 0x40) != 0);
  }

  // A CD-ROM drive with no readable ATIP answers kCdRom without asking the profile.
  if (driveKind == DriveKind::kCdRom) return DiscKind::kCdRom;
  return KindFromCurrentProfile(dev, DiscKind::kUnknown);
}

std::string CurrentDiscKindName(AtapiDevice& dev) {
  return DiscKindName(DetectDiscKind(dev));
}

DiscKind DvdBookType(AtapiDevice& dev) {
  dev.WaitReady(120);
  if (dev.SenseIs(2, 0x3A)) return DiscKind::kNoMedia;
  // Rejects a failed read, a short answer, or a byte 9 that is not 03h.
  if (!ReadPhysicalFormat(dev, 16) || dev.Received().size() <= 3 || dev.GetByte(9) != 3) {
    return DiscKind::kUnknown;
  }
  const uint8_t b4 = dev.GetByte(4);
  // Book type 15 is turned away here explicitly; other unlisted types also come out kUnknown from
  // the table.
  if (b4 >= 0xF0) return DiscKind::kUnknown;
  return KindFromBookType(b4 >> 4);
}

uint8_t LayerCount(AtapiDevice& dev) {
  if (!ReadPhysicalFormat(dev, 36) || dev.Received().size() <= 6) return 0;
  // Bits 6-5 of byte 6 hold the layer count minus one, so 0x20 gives 2.
  return static_cast<uint8_t>(((dev.GetByte(6) >> 5) & 3) + 1);
}

uint32_t Layer0Sectors(AtapiDevice& dev, bool enable) {
  if (!enable || !ReadPhysicalFormat(dev, 256) || dev.Received().size() < 20) return 0;
  // A single-layer disc leaves the end of layer 0 at zero: no layer 0 to measure.
  const uint32_t start = dev.GetBE32(8);
  // Bytes 16-19 hold the end of layer 0. For example, start 0x30000 and end 0x30009 give 10
  // sectors, while an end below the start gives 0.
  const uint32_t end = dev.GetBE32(16);
  return end >= start ? end - start + 1 : 0;
}

}  // namespace dorvex
