#include "system/text.h"

#include <gtest/gtest.h>

namespace dorvex {
namespace {

TEST(FormatFixed, RoundsToTheFewerDigits) {
  struct Case {
    double value;
    int precision, decimals;
    const char* expected;
  };
  const Case cases[] = {
      {702.83, 4, 2, "702.80"},  // 4 significant digits leave one decimal
      {0.0, 4, 2, "0.00"},
      {1.005, 4, 2, "1.00"},  // 1.005 is stored just below
      {12.3456, 4, 2, "12.35"},
      {0.123456, 4, 2, "0.12"},
      {99.95, 3, 1, "100.0"},  // rounding carries into a new digit
      {100.0, 3, 1, "100.0"},
      {48.04, 3, 1, "48.0"},
      {2.7027, 3, 1, "2.7"},
      {-3.14159, 3, 1, "-3.1"},
      {-0.01, 3, 1, "0.0"},  // no negative zero
      {9999.0, 4, 2, "9999.00"},
      {12345.0, 4, 2, "1.235E4"},  // above p integer digits: exponent form
      {1000.0, 3, 1, "1E3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals), c.expected)
        << c.value << " p=" << c.precision << " d=" << c.decimals;
  }
  EXPECT_EQ(FormatAverage(702.83), "702.80");
  EXPECT_EQ(FormatRate(33.333), "33.3");
}

TEST(PadString, PadsInFrontOrAfterAndKeepsLongText) {
  EXPECT_EQ(PadString("Disc Type", 12, ' ', false), "Disc Type   ");
  EXPECT_EQ(PadString("7", 3, '0', true), "007");
  EXPECT_EQ(PadString("exactly", 7, '.', true), "exactly");
  EXPECT_EQ(PadString("longer text", 4, ' ', false), "longer text");
  EXPECT_EQ(PadString("", 300, '-', false).size(), 300u);
}

}  // namespace
// Whatever bytes come in, what goes to a terminal holds no control character; text in UTF-8
// passes as it is.
TEST(TerminalText, ControlCharactersAndBadBytesBecomeQuestionMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"PLEXTOR DVDR   PX-716A", "PLEXTOR DVDR   PX-716A"},
      {"\x1b]0;PWNED\x07", "?]0;PWNED?"},
      {std::string("a\0b\rc\td\n", 8), "a?b?c?d?"},
      {"\x7f", "?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbf", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbf"},
      {"\xc2\x9b"
       "31m",
       "?31m"},  // C1 CSI in UTF-8
      {"\x9b"
       "31m",
       "?31m"},                 // a lone C1 byte
      {"\xc3", "?"},            // cut sequence
      {"\xc0\xaf", "??"},       // overlong
      {"\xed\xa0\x80", "???"},  // surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TerminalText(in), out) << in;
}

}  // namespace dorvex
