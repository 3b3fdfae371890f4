// The write tests' block pattern: word sums, random fill, copies and re-stamping.

#include "drive/commands/test_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_drive.h"

namespace dorvex {
namespace {

using cmdtest::RecordingDrive;

// A view of the i-th 2048-byte block in the device's data-out buffer.
std::span<const uint8_t> Block(AtapiDevice& dev, uint32_t i) {
  return {dev.DataOut() + size_t{i} * 2048, 2048};
}

// The block address is stored big-endian in the first four bytes.
uint32_t AddressOf(std::span<const uint8_t> block) {
  return uint32_t{block[0]} << 24 | uint32_t{block[1]} << 16 | uint32_t{block[2]} << 8 | block[3];
}

// The stored sum sits little-endian in the last two bytes, 2046 and 2047. The payload is the 2042
// bytes between address and sum.
uint16_t StoredSum(std::span<const uint8_t> block) {
  return static_cast<uint16_t>(block[2046] | block[2047] << 8);
}

// A block is sound when its stored sum is that of its payload and address words.
void ExpectSound(std::span<const uint8_t> block, uint32_t lba) {
  EXPECT_EQ(AddressOf(block), lba);
  EXPECT_EQ(StoredSum(block),
            static_cast<uint16_t>(WordSum16(block.subspan(4, 2042)) + WordSum16(block.first(4))));
}

// Bytes pair into little-endian words: 01 02 03 04 gives 0x0201 + 0x0403 = 0x0604, and FF FF FF FF
// gives 0x1FFFE, kept as 0xFFFE.
TEST(WordSum16, LittleEndianWordsModulo65536) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t sum;
  };
  const Case cases[] = {
      {{}, 0},
      {{0x01, 0x02}, 0x0201},
      {{0x01, 0x02, 0x03, 0x04}, 0x0604},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFE},  // wraps
      {{0x01, 0x02, 0x03}, 0x0201},        // the odd last byte is no word
  };
  for (const Case& c : cases) EXPECT_EQ(WordSum16(c.bytes), c.sum);
}

// With the copy and random flags both set, block 0 gets random payload that is copied to the other
// blocks. Each block is stamped with its own address from 100 up, and the returned sum is the
// shared payload's sum.
TEST(FillTestPattern, RandomBlockCopiedIntoEveryBlock) {
  RecordingDrive drive;
  AtapiDevice& dev = drive.dev();
  const uint16_t sum = FillTestPattern(dev, 0, 4, true, true, 100);
  EXPECT_EQ(sum, WordSum16(Block(dev, 0).subspan(4, 2042)));
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectSound(Block(dev, i), 100 + i);
    EXPECT_TRUE(std::ranges::equal(Block(dev, i).subspan(4, 2042), Block(dev, 0).subspan(4, 2042)));
  }
  // Random data, not a constant fill.
  const auto payload = Block(dev, 0).subspan(4, 2042);
  // More than 1000 of the 2042 payload bytes differ from the first one, which a constant fill
  // could not give.
  EXPECT_GT(std::ranges::count_if(payload, [&](uint8_t b) { return b != payload[0]; }), 1000);
}

// Without copying, each block gets its own random payload. The returned sum is the last block's,
// here block 2.
TEST(FillTestPattern, RandomBlocksEachWithTheirOwnSum) {
  RecordingDrive drive;
  AtapiDevice& dev = drive.dev();
  const uint16_t sum = FillTestPattern(dev, 0, 3, false, true, 7);
  for (uint32_t i = 0; i < 3; ++i) ExpectSound(Block(dev, i), 7 + i);
  EXPECT_FALSE(std::ranges::equal(Block(dev, 0).subspan(4, 2042), Block(dev, 1).subspan(4, 2042)));
  EXPECT_EQ(sum, WordSum16(Block(dev, 2).subspan(4, 2042)));
}

TEST(FillTestPattern, RestampChangesOnlyAddressAndSum) {
  RecordingDrive drive;
  AtapiDevice& dev = drive.dev();
  const uint16_t sum = FillTestPattern(dev, 0, 2, true, true, 0);
  const std::vector<uint8_t> before(dev.DataOut(), dev.DataOut() + 2 * 2048);

  // With both flags clear, the payload is left as it is. Only the address and the stored sum
  // change, and the sum passed in comes back unchanged.
  EXPECT_EQ(FillTestPattern(dev, sum, 2, false, false, 0x01020304), sum);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto block = Block(dev, i);
    ExpectSound(block, 0x01020304 + i);
    EXPECT_TRUE(std::equal(block.begin() + 4, block.begin() + 2046, before.begin() + i * 2048 + 4));
  }
  // The given sum is used as it is: 0x1234 plus the words 0x0201 and 0x0403 (0x0604).
  std::fill_n(dev.DataOut(), 2048, uint8_t{0xAA});
  FillTestPattern(dev, 0x1234, 1, false, false, 0x01020304);
  EXPECT_EQ(StoredSum(Block(dev, 0)), 0x1838);
  EXPECT_EQ(dev.DataOut()[4], 0xAA);
  EXPECT_EQ(dev.DataOut()[2045], 0xAA);
}

// 64 blocks need 131072 bytes, and the data-out buffer grows to hold them.
TEST(FillTestPattern, GrowsTheBufferForMoreBlocks) {
  RecordingDrive drive;
  FillTestPattern(drive.dev(), 0, 64, true, true, 0);
  EXPECT_GE(drive.dev().DataOutLength(), 64u * 2048);
  ExpectSound(Block(drive.dev(), 63), 63);
}

}  // namespace
}  // namespace dorvex
