#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

namespace dorvex {

// The name table row of a kind: 21 characters, blank-padded ("NO MEDIA             ").
std::string DiscKindName(DiscKind kind);

// The kind a DVD's physical format declares for its book type (byte 4 >> 4), kUnknown when
// the book type names no kind.
DiscKind KindFromBookType(uint8_t bookType);
// The kind of a current profile of GET CONFIGURATION, or `otherwise` when it names none.
DiscKind KindFromProfile(uint16_t profile, DiscKind otherwise);
// The kind of a CD-R/RW from the ATIP's disc sub-type (0..7) and its CD-RW bit.
DiscKind KindFromAtip(uint8_t subType, bool rewritable);

// The loaded disc's kind; kNoMedia with no disc. Waits up to 120 s for a drive becoming ready, or
// until `stop` is set (the kind is then whatever the drive answers at once).
DiscKind DetectDiscKind(AtapiDevice& dev, const std::atomic<bool>* stop = nullptr);
std::string CurrentDiscKindName(AtapiDevice& dev);
// The kind the DVD's book type declares (a book-type setting can change it), kUnknown when
// it cannot be read, kNoMedia with no disc.
DiscKind DvdBookType(AtapiDevice& dev);
// 1 or 2 layers; 0 when the physical format cannot be read.
uint8_t LayerCount(AtapiDevice& dev);
// Sectors of layer 0 (end sector of layer 0 minus the start of the data area, plus one);
// 0 when not enabled, the physical format cannot be read or names no layer 0 end.
uint32_t Layer0Sectors(AtapiDevice& dev, bool enable);

}  // namespace dorvex
