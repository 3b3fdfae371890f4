#include <array>

#include "drive/commands/mmc.h"

namespace dorvex {

namespace {

constexpr int32_t kInvalid = -1;
constexpr int32_t kFullSector = 2352;
constexpr uint8_t kFieldBits = 0xF8;

// Bytes per block of the data sector types for each field selection (sync 0x80, headers
// 0x20/0x40/0x60, user data 0x10, EDC/ECC 0x08): Mode 1, Mode 2 formless, form 1, form 2.
// The form sectors have no separate EDC/ECC area without their sub-header, hence the gaps.
struct SelectionSizes {
  uint8_t selection;
  std::array<int32_t, 4> bytes;
};
constexpr std::array<SelectionSizes, 20> kSizes = {{
    {0x00, {0, 0, 0, 0}},
    {0x02, {0, 0, 0, 0}},
    {0x04, {0, 0, 0, 0}},
    {0x10, {2048, 2336, 2048, 2328}},
    {0x18, {2336, 2336, 2328, 2328}},
    {0x20, {4, 4, 4, 4}},
    {0x30, {2052, 2340, kInvalid, kInvalid}},
    {0x38, {2340, 2340, kInvalid, kInvalid}},
    {0x40, {0, 0, 8, 8}},
    {0x50, {2048, 2336, 2056, 2336}},
    {0x58, {2336, 2336, 2336, 2336}},
    {0x60, {4, 4, 12, 12}},
    {0x70, {2052, 2340, 2060, 2340}},
    {0x78, {2340, 2340, 2340, 2340}},
    {0xA0, {16, 16, 16, 16}},
    {0xB0, {2064, 2352, kInvalid, kInvalid}},
    {0xB8, {2352, 2352, kInvalid, kInvalid}},
    {0xE0, {16, 16, 24, 24}},
    {0xF0, {2064, 2352, 2072, 2352}},
    {0xF8, {2352, 2352, 2352, 2352}},
}};

// Bytes the error field adds: none, C2 pointers, C2 pointers and the block error byte.
constexpr std::array<int32_t, 3> kErrorFieldBytes = {0, 294, 296};

int32_t FieldBytes(uint8_t sectorType, uint8_t selection) {
  if (sectorType <= 1) return (selection & kFieldBits) != 0 ? kFullSector : kInvalid;
  if (sectorType > 5) return 0;
  for (const SelectionSizes& row : kSizes) {
    if (row.selection == selection) return row.bytes[sectorType - 2];
  }
  return kInvalid;
}

}  // namespace

int32_t ReadCdSectorSize(uint8_t sectorType, uint8_t fieldSelection, uint8_t errorField) {
  if (sectorType > 5) return 0;
  if (errorField >= kErrorFieldBytes.size()) return kInvalid;
  const int32_t bytes = FieldBytes(sectorType, fieldSelection);
  return bytes < 0 ? kInvalid : bytes + kErrorFieldBytes[errorField];
}

}  // namespace dorvex
