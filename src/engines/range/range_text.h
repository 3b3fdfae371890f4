#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The texts a user gives a scan: the range as LBAs in hexadecimal (as the LBA boxes take them)
// or as minute:second:frame, and the speed as "max" or a number of X.
namespace dorvex {

struct ScanRange {
  int32_t start = 0;
  int32_t end = 0;
  // The range as the LBA boxes show it: upper-case hexadecimal.
  std::string startText;
  std::string endText;
};

// "START-END", each a hexadecimal LBA ("0", "57DA9", "0x1F40") or m:s:f ("0:2:0", "79:59:74").
// An address before LBA 0 or beyond 7FFFFFFFh is refused. Nothing and a reason on failure.
std::optional<ScanRange> ParseScanRange(const std::string& text, std::string& error);

// One address of a range: a hexadecimal LBA (up to FFFFFFFFh; the range refuses what lies
// beyond 7FFFFFFFh) or m:s:f read by ReadMsfTime.
std::optional<int64_t> ParseScanAddress(const std::string& text);

// Why a CD time is not a block address.
enum class MsfFault {
  kNone,
  kNotWhole,          // a box that is not a whole number of at most 9 digits
  kSeconds,           // 60 or more
  kFrames,            // 75 or more
  kBeforeFirstBlock,  // before 00:02:00: lead-in, which no range reaches
  kBeyondLastBlock,   // past 7FFFFFFFh
};
struct MsfTime {
  int32_t lba = 0;  // when there is no fault
  MsfFault fault = MsfFault::kNone;
};
// A CD time as minutes, seconds and frames (decimal; blanks around each are ignored) read as the
// block it names. The one rule for a time typed on the command line or in the window's boxes.
MsfTime ReadMsfTime(std::string_view minute, std::string_view second, std::string_view frame);

// The end box after "Check Size": at least 6 upper-case hexadecimal digits ("057DA9").
std::string SizeHexText(uint32_t size);
// Upper-case hexadecimal without leading zeros ("1F40").
std::string HexText(uint32_t value);

struct ScanSpeedChoice {
  float speed = 0.0f;  // X, 0 for the maximum
  std::string text;    // as the speed list shows it: "Max" or "16x"
};
// "max" (any case) or a positive number of X, with or without a trailing "x".
std::optional<ScanSpeedChoice> ParseScanSpeed(const std::string& text);

}  // namespace dorvex
