/*
 * Parses and formats the texts of a scan's range and speed. An address is m:s:f whenever it holds
 * a colon, converted with the MsfToLba offset, or otherwise up to eight hexadecimal digits with an
 * optional 0x. ParseScanRange splits at the first dash and reads both ends. It reports the first
 * problem in `error` and returns the LBAs with the texts the range boxes would hold.
 * ParseScanSpeed accepts "max" or a plain decimal from 1 to 1000 with an optional x.
 */
#include "engines/range/range_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "drive/identify/time_math.h"

namespace dorvex {

namespace {

constexpr int64_t kMaxAddress = 0x7FFFFFFF;

bool AllOf(const std::string& s, int (*pred)(int)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [pred](char c) {
    return pred(static_cast<unsigned char>(c)) != 0;
  });
}

std::optional<int64_t> Decimal(const std::string& s, int64_t max) {
  // Empty text fails AllOf. At most nine digits keep strtoll far below overflow.
  if (!AllOf(s, isdigit) || s.size() > 9) return std::nullopt;
  const int64_t v = std::strtoll(s.c_str(), nullptr, 10);
  return v <= max ? std::optional<int64_t>(v) : std::nullopt;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A text's m:s:f form read by ReadMsfTime; nothing when it has no two colons.
std::optional<MsfTime> MsfForm(const std::string& text) {
  const size_t first = text.find(':');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = text.find(':', first + 1);
  // A single colon still counts as m:s:f and fails with kNotWhole, so "1:2" is refused and not
  // read as hexadecimal.
  if (second == std::string::npos) return MsfTime{0, MsfFault::kNotWhole};
  const std::string_view all(text);
  return ReadMsfTime(all.substr(0, first), all.substr(first + 1, second - first - 1),
                     all.substr(second + 1));
}

}  // namespace

MsfTime ReadMsfTime(std::string_view minute, std::string_view second, std::string_view frame) {
  const auto number = [](std::string_view text) -> std::optional<int64_t> {
    const size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return std::nullopt;
    // Blanks and tabs are trimmed from both sides, e.g. " 12 " reads as 12; a field of only blanks
    // is missing and gives kNotWhole.
    text = text.substr(from, text.find_last_not_of(" \t") - from + 1);
    return Decimal(std::string(text), 999999999);
  };
  const auto m = number(minute);
  const auto s = number(second);
  const auto f = number(frame);
  if (!m || !s || !f) return {0, MsfFault::kNotWhole};
  if (*s >= 60) return {0, MsfFault::kSeconds};
  if (*f >= 75) return {0, MsfFault::kFrames};
  // As MsfToLba counts (LBA 0 is 00:02:00), in 64 bits: nine digits of minutes reach far past
  // any block.
  const int64_t lba = (*m * 60 + *s) * 75 + *f + MsfToLba(0, 0, 0);
  // By the count described above, 00:02:00 gives LBA 0 and 00:01:74 gives -1, which is refused
  // here.
  if (lba < 0) return {0, MsfFault::kBeforeFirstBlock};
  if (lba > kMaxAddress) return {0, MsfFault::kBeyondLastBlock};
  return {static_cast<int32_t>(lba), MsfFault::kNone};
}

std::optional<int64_t> ParseScanAddress(const std::string& text) {
  // Any colon commits the text to m:s:f; a faulty time gives nothing and is never tried as
  // hexadecimal.
  if (const auto msf = MsfForm(text)) {
    if (msf->fault != MsfFault::kNone) return std::nullopt;
    return msf->lba;
  }
  std::string hex = text;
  if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex = hex.substr(2);
  // Eight digits at most, so FFFFFFFF fits; values above 7FFFFFFFh are returned here and refused
  // by ParseScanRange. "0x" alone keeps its x and is refused.
  if (!AllOf(hex, isxdigit) || hex.size() > 8) return std::nullopt;
  return static_cast<int64_t>(std::strtoull(hex.c_str(), nullptr, 16));
}

std::optional<ScanRange> ParseScanRange(const std::string& text, std::string& error) {
  // The text is split at the first dash, so "-5" has an empty start and is refused as not an
  // address.
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    error = "A range is START-END (hexadecimal LBAs or m:s:f), or auto";
    return std::nullopt;
  }
  const std::string startText = text.substr(0, dash);
  const std::string endText = text.substr(dash + 1);
  const auto start = ParseScanAddress(startText);
  const auto end = ParseScanAddress(endText);
  // A time before 00:02:00 is read, and refused, as the window's boxes refuse it.
  const auto before = [](const std::string& given) {
    const auto msf = MsfForm(given);
    return msf && msf->fault == MsfFault::kBeforeFirstBlock;
  };
  // This check comes before the generic one, so a time before 00:02:00 gets the range message and
  // not "Not an address".
  if (before(startText) || before(endText)) {
    error = "The range must lie between LBA 0 (00:02:00) and 7FFFFFFFh";
    return std::nullopt;
  }
  if (!start || !end) {
    // Names the start when it failed, otherwise the end.
    error = "Not an address: \"" + (start ? endText : startText) +
            "\" (a hexadecimal LBA, or m:s:f with seconds below 60 and frames below 75)";
    return std::nullopt;
  }
  // Both ends: a start beyond 7FFFFFFFh would wrap round to a negative LBA.
  if (*start < 0 || *end < 0 || *start > kMaxAddress || *end > kMaxAddress) {
    error = "The range must lie between LBA 0 (00:02:00) and 7FFFFFFFh";
    return std::nullopt;
  }
  ScanRange range;
  range.start = static_cast<int32_t>(*start);
  range.end = static_cast<int32_t>(*end);
  // Hexadecimal as typed (upper case); m:s:f as the boxes would convert it.
  const auto boxText = [](const std::string& given, int64_t lba) {
    // A hexadecimal end keeps its digits and leading zeros, upper-cased and without 0x: "0x00ab"
    // becomes "00AB". An m:s:f end is shown as its LBA, e.g. 00:02:00 becomes "0".
    if (given.find(':') == std::string::npos) {
      std::string hex = Upper(given);
      if (hex.size() > 2 && hex[0] == '0' && hex[1] == 'X') hex = hex.substr(2);
      return hex;
    }
    return HexText(static_cast<uint32_t>(lba));
  };
  range.startText = boxText(startText, *start);
  range.endText = boxText(endText, *end);
  return range;
}

std::string SizeHexText(uint32_t size) {
  char text[16];
  // Zero-padded to at least six digits: 1A2Bh gives "001A2B".
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(size));
  return text;
}

std::string HexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

std::optional<ScanSpeedChoice> ParseScanSpeed(const std::string& text) {
  // "max" in any case means speed 0, labelled "Max".
  if (Upper(text) == "MAX") return ScanSpeedChoice{0.0f, "Max"};
  std::string number = text;
  if (!number.empty() && (number.back() == 'x' || number.back() == 'X')) number.pop_back();
  if (number.empty()) return std::nullopt;
  char* end = nullptr;
  const double x = std::strtod(number.c_str(), &end);
  // strtod must use the whole text, and the value must be finite and between 1 and 1000.
  if (end == nullptr || *end != '\0' || !std::isfinite(x) || x < 1.0 || x > 1000.0) {
    return std::nullopt;
  }
  // Only digits and dots pass, so forms strtod would accept, such as "1e2" or " 5", are refused.
  if (!AllOf(number, [](int c) { return std::isdigit(c) || c == '.' ? 1 : 0; })) {
    return std::nullopt;
  }
  // The label is the number as typed plus a lower-case x: "8X" gives "8x".
  return ScanSpeedChoice{static_cast<float>(x), number + "x"};
}

}  // namespace dorvex
