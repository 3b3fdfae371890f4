/*
 * Builds write-test blocks in DataOut. FillTestPattern lays out payload, address and checksum for
 * each block, and WordSum16 gives both the payload sum and the address words. The returned payload
 * sum lets a caller re-stamp the same blocks with new addresses later, with randomise off.
 */
#include "drive/commands/test_pattern.h"

#include <algorithm>
#include <random>

namespace dorvex {

namespace {

constexpr size_t kPayloadFrom = 4;
constexpr size_t kPayloadLength = 2042;
constexpr size_t kSumAt = 2046;

}  // namespace

uint16_t WordSum16(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  // The i + 1 < size test stops before an odd trailing byte, so 3 bytes sum only the word made of
  // bytes 0-1.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    sum += static_cast<uint32_t>(bytes[i] | bytes[i + 1] << 8);
  }
  return static_cast<uint16_t>(sum);
}

uint16_t FillTestPattern(AtapiDevice& dev, uint16_t payloadSum, uint32_t count,
                         bool reuseFirstBlock, bool randomise, uint32_t startLba) {
  const uint64_t total = uint64_t{count} * kPatternBlockSize;
  // A total beyond a 32-bit buffer length cannot be allocated, so nothing is written and the given
  // sum comes back unchanged.
  if (total > UINT32_MAX) return payloadSum;
  if (dev.DataOutLength() < total) dev.EnsureDataOut(static_cast<uint32_t>(total));

  // Seeded from the drive's clock, so a virtual drive sees the same pattern every run.
  std::mt19937 random(static_cast<uint32_t>(dev.GetClock().CalendarSeconds()));
  uint8_t* const first = dev.DataOut();
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* const block = first + size_t{i} * kPatternBlockSize;
    if (randomise) {
      if (i > 0 && reuseFirstBlock) {
        // The copy also brings block 0's address and sum, but both are overwritten below.
        std::copy_n(first, kPatternBlockSize, block);
      } else {
        std::generate_n(block, kPatternBlockSize,
                        [&random] { return static_cast<uint8_t>(random() % 256); });
        // The sum is retaken for every freshly randomised block. With reuse off, the returned
        // value is therefore the last block's payload sum.
        payloadSum = WordSum16({block + kPayloadFrom, kPayloadLength});
      }
    }
    const uint32_t lba = startLba + i;
    block[0] = static_cast<uint8_t>(lba >> 24);
    block[1] = static_cast<uint8_t>(lba >> 16);
    block[2] = static_cast<uint8_t>(lba >> 8);
    block[3] = static_cast<uint8_t>(lba);
    // Wraps modulo 65536. LBA 32 is bytes 00 00 00 20, whose words are 0x0000 and 0x2000, so a
    // payload sum of 0xFFF0 becomes 0x1FF0, stored as F0 1F.
    const uint16_t sum = static_cast<uint16_t>(payloadSum + WordSum16({block, kPayloadFrom}));
    block[kSumAt] = static_cast<uint8_t>(sum);
    block[kSumAt + 1] = static_cast<uint8_t>(sum >> 8);
  }
  return payloadSum;
}

}  // namespace dorvex
