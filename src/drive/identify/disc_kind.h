#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"

// What disc is loaded: DiscKind 0..21, 14 or less a CD, 15 or more a DVD.
namespace dorvex {

namespace disc {
inline constexpr uint8_t kNoMedia = 0;
inline constexpr uint8_t kUnknown = 1;
inline constexpr uint8_t kCdRom = 2;
inline constexpr uint8_t kCdr = 3;  // ATIP sub-type 0; 4..10 are sub-types 1..7
inline constexpr uint8_t kNormalCdRw = 11;
inline constexpr uint8_t kHighSpeedCdRw = 12;
inline constexpr uint8_t kUltraSpeedCdRw24 = 13;
inline constexpr uint8_t kUltraSpeedCdRw32 = 14;
inline constexpr uint8_t kDvdRom = 15;
inline constexpr uint8_t kDvdRam = 16;
inline constexpr uint8_t kDvdMinusR = 17;
inline constexpr uint8_t kDvdMinusRw = 18;
inline constexpr uint8_t kDvdPlusRw = 19;
inline constexpr uint8_t kDvdPlusR = 20;
inline constexpr uint8_t kDvdPlusRDl = 21;
inline constexpr uint8_t kCount = 22;
// Passed as a kind: classify the disc first.
inline constexpr uint8_t kDetect = 99;
}  // namespace disc

inline bool IsCdKind(uint8_t kind) {
  return kind <= disc::kUltraSpeedCdRw32;
}
inline bool IsDvdKind(uint8_t kind) {
  return kind >= disc::kDvdRom;
}

// The name table row of a kind: 21 characters, blank-padded ("NO MEDIA             ").
std::string DiscKindName(uint8_t kind);

// The kind a DVD's physical format declares for its book type (byte 4 >> 4), 1 when the
// book type names no kind.
uint8_t KindFromBookType(uint8_t bookType);
// The kind of a current profile of GET CONFIGURATION, or `otherwise` when it names none.
uint8_t KindFromProfile(uint16_t profile, uint8_t otherwise);
// The kind of a CD-R/RW from the ATIP's disc sub-type (0..7) and its CD-RW bit.
uint8_t KindFromAtip(uint8_t subType, bool rewritable);

// The loaded disc's kind; 0 with no disc. Waits up to 120 s for a drive becoming ready, or
// until `stop` is set (the kind is then whatever the drive answers at once).
uint8_t DetectDiscKind(AtapiDevice& dev, const std::atomic<bool>* stop = nullptr);
std::string CurrentDiscKindName(AtapiDevice& dev);
// The kind the DVD's book type declares (a book-type setting can change it), 1 when it
// cannot be read, 0 with no disc.
uint8_t DvdBookType(AtapiDevice& dev);
// 1 or 2 layers; 0 when the physical format cannot be read.
uint8_t LayerCount(AtapiDevice& dev);
// Sectors of layer 0 (end sector of layer 0 minus the start of the data area, plus one);
// 0 when not enabled, the physical format cannot be read or names no layer 0 end.
uint32_t Layer0Sectors(AtapiDevice& dev, bool enable);

}  // namespace dorvex
