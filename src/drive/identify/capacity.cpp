#include "drive/identify/capacity.h"

#include <algorithm>
#include <array>

#include "drive/commands/mmc.h"
#include "drive/identify/atip.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "drive/identify/drive_kind.h"
#include "drive/identify/time_math.h"

namespace dorvex {

namespace {

// READ FORMAT CAPACITIES: byte 3 list length; the current/maximum descriptor at byte 4
// (bytes 4-7 blocks, byte 8 bits 1-0 descriptor type, 1 unformatted, 2 formatted); then the
// formattable descriptors, 8 bytes each (blocks, then format type in bits 7-2).
constexpr uint8_t kUnformatted = 1;
constexpr uint8_t kFormatted = 2;
constexpr uint8_t kMrwFormat = 0x24;
// Formattable types in the order a full-size format is looked for.
constexpr std::array<uint8_t, 4> kPreferredFormats = {0x10, 0x15, 0x26, 0x00};

// Read-only drive families (unknown, CD-ROM, DVD-ROM) cannot report format capacities.

bool IsSequentialDvd(DiscKind kind) {
  return kind == DiscKind::kDvdMinusR || kind == DiscKind::kDvdPlusR ||
         kind == DiscKind::kDvdPlusRDl;
}

// Blocks up to the end of the recorded area from READ CAPACITY (last LBA + 1), else from the
// lead-out start of the TOC (format 0, track AAh: bytes 8-11 of its descriptor).
int32_t RecordedEnd(AtapiDevice& dev) {
  if (ReadCapacity(dev) && dev.Received().size() >= 4) {
    // A last LBA of 7FFFFFFFh or more is nonsense; keep the count in range.
    const int64_t blocks = static_cast<int64_t>(dev.GetBE32(0)) + 1;
    return static_cast<int32_t>(std::min<int64_t>(blocks, INT32_MAX));
  }
  if (ReadTocPmaAtip(dev, {.format = kTocFormatToc, .track = 0xAA, .allocation = 12}) &&
      dev.Received().size() >= 12) {
    return static_cast<int32_t>(std::min<uint32_t>(dev.GetBE32(8), INT32_MAX));
  }
  return 0;
}

}  // namespace

uint32_t CurrentCapacity(AtapiDevice& dev) {
  return ReadFormatCapacities(dev, 96, 0) ? dev.GetBE32(4) : 0;
}

uint32_t FormatCapacity(AtapiDevice& dev) {
  if (!ReadFormatCapacities(dev, 96, 0)) return 0;
  if ((dev.GetByte(8) & 3) == kUnformatted) return dev.GetBE32(4);
  // Only descriptors both listed and transferred.
  const size_t received = dev.Received().size();
  const size_t listed = dev.GetByte(3) / 8;
  const size_t n = std::min(listed, received >= 4 ? (received - 4) / 8 : 0);
  for (uint8_t type : kPreferredFormats) {
    for (size_t i = 1; i < n; ++i) {
      if ((dev.GetByte(4 + 8 * i + 4) >> 2) == type) return dev.GetBE32(4 + 8 * i);
    }
  }
  return dev.GetBE32(4);
}

bool Formatted(AtapiDevice& dev, DiscKind kind) {
  if (kind < DiscKind::kNormalCdRw) return false;  // CD-RW and every DVD
  if (ReadFormatCapacities(dev, 12, 0) && (dev.GetByte(8) & 3) == kFormatted &&
      (dev.GetByte(8) >> 2) != 0) {
    return true;
  }
  if (kind == DiscKind::kDvdPlusRw)
    return ReadDvdStructure(dev, {.format = kDvdFormatPhysical, .allocation = 256});
  if (kind == DiscKind::kDvdMinusRw) {
    return ReadTrackInformation(dev,
                                {.addressType = kTrackByNumber, .number = 1, .allocation = 36}) &&
           (dev.GetByte(6) & 0x10) != 0;
  }
  return false;
}

bool MrwFormatted(AtapiDevice& dev) {
  return ReadFormatCapacities(dev, 96, 0) && dev.Received().size() > 8 &&
         (dev.GetByte(8) >> 2) == kMrwFormat;
}

int32_t CdCapacity(AtapiDevice& dev) {
  const uint32_t leadOut = AtipTime(dev, kAtipLeadOut);
  // A disc without ATIP (FF FF FF in its disc information) has no lead-out time to tell.
  if (leadOut == 0) return RecordedEnd(dev);
  return AtipTimeToLba(leadOut);
}

int64_t TotalCapacity(AtapiDevice& dev, DiscKind kind) {
  if (IsReadOnlyDrive(DetectDriveKind(dev)))
    return IsCdKind(kind) ? CdCapacity(dev) : RecordedEnd(dev);
  if (IsCdKind(kind)) return CdCapacity(dev);
  if (IsSequentialDvd(kind) && !LastSessionComplete(dev)) {
    const int64_t next = NextWritable(dev);
    if (next >= 0) return next + LastTrackSize(dev);
  }
  return FormatCapacity(dev);
}

uint32_t DataEnd(AtapiDevice& dev, DiscKind kind) {
  if (kind == DiscKind::kDvdPlusRw) return FormatCapacity(dev);
  if ((kind == DiscKind::kDvdPlusR || kind == DiscKind::kDvdPlusRDl) && !LastSessionComplete(dev)) {
    const uint16_t track = LastTrackNumber(dev);
    if (ReadTrackInformation(dev,
                             {.addressType = kTrackByNumber, .number = track, .allocation = 34}) &&
        dev.Received().size() >= 28 && (dev.GetByte(6) & 0x40) == 0) {
      return dev.GetBE32(8) + dev.GetBE32(24);
    }
  }
  return ReadCapacity(dev) ? dev.GetBE32(0) : 0;
}

uint32_t CdFreeBlocks(AtapiDevice& dev, DiscKind kind) {
  if (!dev.WaitReady(60) || DiscComplete(dev)) return 0;
  if (Formatted(dev, kind)) return ReadCapacity(dev) ? dev.GetBE32(0) : 0;
  const uint16_t track = LastTrackNumber(dev);
  if (ReadTrackInformation(dev,
                           {.addressType = kTrackByNumber, .number = track, .allocation = 34}) &&
      (dev.GetByte(6) & 0x40) != 0) {
    return dev.GetBE32(16);
  }
  return 0;
}

int64_t FreeBlocks(AtapiDevice& dev, DiscKind kind) {
  if (kind == DiscKind::kNoMedia) return 0;
  if (IsCdKind(kind)) return CdFreeBlocks(dev, kind);
  const int64_t r = FormatCapacity(dev);
  switch (kind) {
    case DiscKind::kDvdRam:
    case DiscKind::kDvdPlusRw:
      return r;
    case DiscKind::kDvdMinusR:
    case DiscKind::kDvdMinusRw:
    case DiscKind::kDvdPlusR:
    case DiscKind::kDvdPlusRDl:
      if (!LastSessionComplete(dev)) return LastTrackSize(dev);
      if (DiscComplete(dev)) {
        if (kind != DiscKind::kDvdMinusRw) return 0;
        if (CurrentCapacity(dev) == r && LastTrackNumber(dev) == 1) return r;
      }
      return r - LastTrackSize(dev);
    default:
      return 0;
  }
}

}  // namespace dorvex
