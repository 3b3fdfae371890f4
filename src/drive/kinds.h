#pragma once

#include <cstdint>

// The program's classifications of drives and discs, shared by the drive code, the tests and
// the front ends.
namespace dorvex {

// What disc is loaded. The codes are kept as they are in files, settings and JSON: 14 or less
// is a CD, 15 or more a DVD.
enum class DiscKind : uint8_t {
  kNoMedia = 0,
  kUnknown = 1,
  kCdRom = 2,
  kCdr = 3,  // ATIP sub-type 0; the next seven are sub-types 1..7
  kCdr1 = 4,
  kCdrAMinus = 5,
  kCdrAPlus = 6,
  kCdrBMinus = 7,
  kCdrBPlus = 8,
  kCdrCMinus = 9,
  kCdrCPlus = 10,
  kNormalCdRw = 11,
  kHighSpeedCdRw = 12,
  kUltraSpeedCdRw24 = 13,
  kUltraSpeedCdRw32 = 14,
  kDvdRom = 15,
  kDvdRam = 16,
  kDvdMinusR = 17,
  kDvdMinusRw = 18,
  kDvdPlusRw = 19,
  kDvdPlusR = 20,
  kDvdPlusRDl = 21,
};
inline constexpr uint8_t kDiscKindCount = 22;

// The number a kind is written as (status texts, files, JSON).
constexpr uint8_t Code(DiscKind kind) {
  return static_cast<uint8_t>(kind);
}
// The kind of a written number; kUnknown for a number no kind has.
constexpr DiscKind DiscKindFromCode(uint8_t code) {
  return code < kDiscKindCount ? static_cast<DiscKind>(code) : DiscKind::kUnknown;
}

constexpr bool IsCdKind(DiscKind kind) {
  return kind <= DiscKind::kUltraSpeedCdRw32;
}
constexpr bool IsDvdKind(DiscKind kind) {
  return kind >= DiscKind::kDvdRom;
}
// DVD+RW, DVD+R and DVD+R DL: the kinds that carry a DVD+ media identifier.
constexpr bool IsDvdPlusKind(DiscKind kind) {
  return kind >= DiscKind::kDvdPlusRw;
}
constexpr bool IsCdRwKind(DiscKind kind) {
  return kind >= DiscKind::kNormalCdRw && kind <= DiscKind::kUltraSpeedCdRw32;
}

// Drive families, by what they read and write. The codes are kept as they are in files and
// JSON; a larger code never writes less than CD-RW and COMBO do.
enum class DriveKind : uint8_t {
  kUnknown = 0,
  kCdRom = 1,
  kDvdRom = 2,
  kCdRw = 3,
  kCombo = 4,  // DVD-ROM and CD-RW
  kDvdMinusR = 5,
  kDvdPlusR = 6,
  kDvdPlusRw = 7,
  kDvdMinusRw = 8,
  kDvdPlus = 9,    // DVD+R/+RW
  kDvdMinus = 10,  // DVD-R/-RW
  kDvdDual = 11,
};
inline constexpr uint8_t kDriveKindCount = 12;

// The number a kind is written as.
constexpr uint8_t Code(DriveKind kind) {
  return static_cast<uint8_t>(kind);
}
// The kind of a written number; kUnknown for a number no kind has.
constexpr DriveKind DriveKindFromCode(uint8_t code) {
  return code < kDriveKindCount ? static_cast<DriveKind>(code) : DriveKind::kUnknown;
}
// CD-ROM and DVD-ROM drives: they write nothing.
constexpr bool IsReadOnlyDrive(DriveKind kind) {
  return kind <= DriveKind::kDvdRom;
}
// The DVD writers (every family above COMBO).
constexpr bool IsDvdWriter(DriveKind kind) {
  return kind > DriveKind::kCombo;
}

}  // namespace dorvex
