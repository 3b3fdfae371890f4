#pragma once

#include <cstdint>
#include <span>

#include "drive/atapi_device.h"

// The 2048-byte blocks written by the write tests: bytes 0-3 the block's LBA (big-endian),
// 4-2045 payload, 2046-2047 the 16-bit sum of payload and address words (little-endian).
namespace dorvex {

inline constexpr uint32_t kPatternBlockSize = 2048;

// The sum of the little-endian 16-bit words of `bytes` (an odd last byte is left out),
// modulo 65536.
uint16_t WordSum16(std::span<const uint8_t> bytes);

// Fills `count` blocks at the start of DataOut (grown when shorter) and returns the payload
// sum. With `randomise`, block 0 (and every block when `reuseFirstBlock` is false) gets
// random bytes and the payload sum is that of its bytes 4..2045; blocks after 0 copy block 0
// when `reuseFirstBlock` is set. Without `randomise` the payload is left alone and the
// given sum is used and returned: this re-stamps a block set with new addresses. Each block
// i then gets LBA startLba + i in bytes 0-3 and payload sum + WordSum16(bytes 0-3) in
// 2046-2047.
uint16_t FillTestPattern(AtapiDevice& dev, uint16_t payloadSum, uint32_t count,
                         bool reuseFirstBlock, bool randomise, uint32_t startLba);

}  // namespace dorvex
