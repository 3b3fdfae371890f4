/*
 * Checks the conversions between block addresses and minute:second:frame times, BCD bytes and
 * six-digit ATIP time numbers.
 */
#include "drive/identify/time_math.h"

#include <gtest/gtest.h>

namespace dorvex {
namespace {

TEST(TimeMath, LbaToMinuteSecondFrameAndBack) {
  struct Case {
    int32_t lba, minute, second, frame;
  };
  // Block 0 is 00:02:00 because 150 frames (2 s × 75) are added first. 4350 + 150 = 4500 frames =
  // 1:00:00, and 359849 + 150 = 359999 = 79:59:74.
  const Case cases[] = {
      {0, 0, 2, 0},         {-150, 0, 0, 0},      {1, 0, 2, 1},      {74, 0, 2, 74},
      {75, 0, 3, 0},        {4350, 1, 0, 0},      {4349, 0, 59, 74}, {333000, 74, 2, 0},
      {359849, 79, 59, 74}, {449849, 99, 59, 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lba);
    EXPECT_EQ(MsfToLba(c.minute, c.second, c.frame), c.lba);
    EXPECT_EQ(LbaMinute(c.lba), c.minute);
    EXPECT_EQ(LbaSecond(c.lba), c.second);
    EXPECT_EQ(LbaFrame(c.lba), c.frame);
  }
}

// The lead-in added to the largest addresses must not wrap round to a negative time.
TEST(TimeMath, TheLargestAddressesKeepTheirTime) {
  struct Case {
    int32_t lba, minute, second, frame;
  };
  // 2147483647 + 150 = 2147483797 exceeds int32, yet 477218:37:22 is exactly that sum split by 75
  // and 60. The sum must therefore be formed without wrapping.
  const Case cases[] = {
      {2147483647, 477218, 37, 22},
      {2147483647 - 150, 477218, 35, 22},
      {2147483647 - 149, 477218, 35, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lba);
    EXPECT_EQ(LbaMinute(c.lba), c.minute);
    EXPECT_EQ(LbaSecond(c.lba), c.second);
    EXPECT_EQ(LbaFrame(c.lba), c.frame);
  }
}

TEST(TimeMath, ToBcdTakesTheMagnitude) {
  // -42 gives 42h: the sign is dropped before the two digits are packed.
  const std::pair<int32_t, uint8_t> cases[] = {
      {0, 0x00}, {9, 0x09}, {10, 0x10}, {59, 0x59}, {99, 0x99}, {-7, 0x07}, {-42, 0x42},
  };
  for (auto [value, bcd] : cases) EXPECT_EQ(ToBcd(value), bcd) << value;
}

TEST(TimeMath, AtipTimeNumbersAndTexts) {
  // An ATIP time number is minute × 10000 + second × 100 + frame. 200 is 00:02:00, which
  // AtipTimeToLba makes block 0.
  EXPECT_EQ(AtipTimeNumber(97, 27, 3), 972703u);
  const std::pair<uint32_t, const char*> texts[] = {
      {972703, "97:27:03"}, {0, "00:00:00"}, {795974, "79:59:74"}, {972401, "97:24:01"}};
  for (auto [time, text] : texts) EXPECT_EQ(AtipTimeText(time), text);
  EXPECT_EQ(AtipTimeToLba(795974), 359849);
  EXPECT_EQ(AtipTimeToLba(200), 0);
}

}  // namespace
}  // namespace dorvex
