// The JSON writer of --json: nesting, commas, escapes, bytes that are not UTF-8, and numbers.
#include "cli/json/json_writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace dorvex::cli {
namespace {

TEST(JsonWriterTest, NestsWithCommasInTheRightPlaces) {
  JsonWriter json;
  json.BeginObject().Member("a", int32_t{1}).Key("b").BeginArray();
  json.BeginObject().EndObject().BeginArray().EndArray().Int(-3).Null();
  json.EndArray().Member("c", true).Key("d").BeginObject().Member("e", "x").EndObject();
  json.EndObject();
  EXPECT_EQ(json.Text(), R"({"a":1,"b":[{},[],-3,null],"c":true,"d":{"e":"x"}})");
}

TEST(JsonWriterTest, TextsAreEscapedAndAlwaysValidUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"quote \" and \\", R"("quote \" and \\")"},
      {"tab\tCR\rLF\n", R"("tab\tCR\rLF\n")"},
      {std::string("nul\0bel\x07" "del\x7f", 12), R"("nul\u0000bel\u0007del\u007f")"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbf",
       "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbf\""},
      // Firmware bytes that are not UTF-8: a lone continuation byte, a Latin-1 byte, a cut
      // sequence, an overlong form, a surrogate and a code point above U+10FFFF.
      {"\x80", R"("\ufffd")"},
      {"caf\xe9", R"("caf\ufffd")"},
      {"\xe2\x82", R"("\ufffd\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(JsonWriterTest, NumbersReadBackExactlyAndNonFiniteIsNull) {
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {0.0, "0"},
      {5.0, "5"},
      {0.1, "0.1"},
      {-34.87408307551893, "-34.87408307551893"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    JsonWriter json;
    json.Number(c.in);
    EXPECT_EQ(json.Text(), c.out);
  }
  JsonWriter json;
  json.BeginArray().Int(std::numeric_limits<int64_t>::min()).Int(2147483647).EndArray();
  EXPECT_EQ(json.Text(), "[-9223372036854775808,2147483647]");
}

}  // namespace
}  // namespace dorvex::cli
