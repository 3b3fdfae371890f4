#pragma once

#include <cstdint>
#include <span>

#include "virtual/disc.h"

// The bytes of a block as the disc would give them.
namespace dorvex::vdrive {

inline constexpr size_t kRawSectorBytes = 2352;

// Deterministic user data of a block: bytes 0-3 the LBA (big-endian), then bytes drawn from
// the seed and the LBA.
void FillUserData(uint64_t seed, uint32_t lba, std::span<uint8_t> out);
// The user data of a block of the disc: what the drive wrote there, else FillUserData's.
void FillBlockData(const Disc& disc, uint64_t seed, uint32_t lba, std::span<uint8_t> out);

// READ CD's field selection (CDB byte 9 without the error field bits): sync 80h, header codes
// 20h/40h/60h, user data 10h, EDC/ECC 08h.
// The bytes a selection gives for a block of the track mode; -1 when the selection is invalid
// for it.
int SelectedBytes(TrackMode mode, uint8_t selection);
// Writes the selected fields of a block (SelectedBytes(...) bytes) from `out`. The 2048 bytes
// of user data of a Mode 1 or form 1 block come from `written` when it holds the block.
void BuildSelected(uint64_t seed, uint32_t lba, TrackMode mode, uint8_t selection,
                   std::span<uint8_t> out, const WrittenData* written = nullptr);

// Sub-channel of a block: Q formatted (16 bytes) or P-W raw (96 bytes).
void BuildFormattedQ(const Track& track, uint16_t trackNumber, uint32_t lba,
                     std::span<uint8_t> out);
void BuildRawSubchannel(const Track& track, uint16_t trackNumber, uint32_t lba,
                        std::span<uint8_t> out);

}  // namespace dorvex::vdrive
