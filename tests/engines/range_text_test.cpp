/*
 * Checks how typed scan addresses, ranges and speeds are parsed. An address is a hexadecimal LBA,
 * with or without 0x, or minutes:seconds:frames converted as (m*60+s)*75+f-150, so 00:02:00 is LBA
 * 0. A range is two addresses joined by a dash, and each end is kept as uppercase hex text. A
 * speed is "max" or a multiplier of at least 1.
 */
#include "engines/range/range_text.h"

#include <gtest/gtest.h>

namespace dorvex {
namespace {

TEST(RangeText, AddressesInHexadecimalOrMinuteSecondFrame) {
  const struct {
    const char* text;
    std::optional<int64_t> lba;
  } cases[] = {
      {"0", 0},
      {"57DA9", 359849},
      {"57da9", 359849},
      {"0x1F40", 0x1F40},
      {"0:2:0", 0},
      {"79:59:74", 359849},
      {"0:0:0", std::nullopt},  // before 00:02:00, as the window's boxes read it
      {"0:1:74", std::nullopt},
      {"100:0:0", 449850},
      {" 1: 2 :3", 4503},
      {"7FFFFFFF", 0x7FFFFFFF},
      {"", std::nullopt},
      {"12G", std::nullopt},
      {"1:60:0", std::nullopt},
      {"1:2:75", std::nullopt},
      {"1:2", std::nullopt},
      {"123456789", std::nullopt},
      {"-5", std::nullopt},
  };
  // Worked: 79:59:74 gives (79*60+59)*75+74-150 = 359849 = 57DA9h, and " 1: 2 :3" gives
  // 62*75+3-150 = 4503, so spaces around fields are accepted. More than 59 seconds, more than 74
  // frames, two fields, more than 7FFFFFFFh, or a sign is refused.
  for (const auto& c : cases) EXPECT_EQ(ParseScanAddress(c.text), c.lba) << c.text;
}

TEST(RangeText, RangesKeepTheBoxTexts) {
  std::string error;
  const auto hex = ParseScanRange("0-57da9", error);
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->start, 0);
  EXPECT_EQ(hex->end, 359849);
  EXPECT_EQ(hex->endText, "57DA9");
  const auto msf = ParseScanRange("0:2:0-79:59:74", error);
  ASSERT_TRUE(msf);
  EXPECT_EQ(msf->startText, "0");
  // The MSF start 0:2:0 is kept as "0" and the MSF end as hex, so a range's texts read the same
  // whichever notation was typed.
  EXPECT_EQ(msf->endText, "57DA9");

  for (const char* bad :
       {"100", "0:0:0-100", "0-zz", "0-80000000", "80000000-0", "99999974-0", "0-0:0:0"}) {
    error.clear();
    EXPECT_FALSE(ParseScanRange(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // A time before 00:02:00 at either end: the range's own reason, as in the window.
  for (const char* early : {"0:0:0-100", "0-0:1:74"}) {
    error.clear();
    EXPECT_FALSE(ParseScanRange(early, error));
    EXPECT_EQ(error, "The range must lie between LBA 0 (00:02:00) and 7FFFFFFFh") << early;
  }
  // The five-digit 57DAA is padded to six digits, while a seven-digit value is written as is.
  EXPECT_EQ(SizeHexText(0x57DAA), "057DAA");
  EXPECT_EQ(SizeHexText(0x22F4BF0), "22F4BF0");
}

TEST(RangeText, SpeedIsMaxOrAtLeastOneX) {
  const struct {
    const char* text;
    bool valid;
    float speed;
    const char* shown;
  } cases[] = {{"max", true, 0, "Max"},  {"MAX", true, 0, "Max"},     {"16", true, 16, "16x"},
               {"16x", true, 16, "16x"}, {"2.5", true, 2.5f, "2.5x"}, {"0", false, 0, ""},
               {"0.5", false, 0, ""},    {"-4", false, 0, ""},        {"fast", false, 0, ""},
               {"1e3", false, 0, ""},    {"x", false, 0, ""}};
  // Max parses to speed 0 and shows as "Max" in any case. A fraction below 1, zero, a sign, an
  // exponent or a bare x is refused.
  for (const auto& c : cases) {
    const auto s = ParseScanSpeed(c.text);
    ASSERT_EQ(s.has_value(), c.valid) << c.text;
    if (!s) continue;
    EXPECT_EQ(s->speed, c.speed) << c.text;
    EXPECT_EQ(s->text, c.shown) << c.text;
  }
}

}  // namespace
}  // namespace dorvex
