#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The " Test Range " boxes of a page as texts, and how a start reads them. Every box is checked
// before the window changes anything, so a bad number is refused with a message and the window
// stays as it was.
namespace dorvex::ui {

enum class RangeMode { kAutoDetect, kMsf, kLba };

struct MsfTexts {
  std::string minute, second, frame;
};

struct RangeBoxes {
  RangeMode mode = RangeMode::kAutoDetect;
  MsfTexts start{"0", "2", "0"};
  MsfTexts end{"0", "0", "0"};
  std::string lbaStart = "0";
  std::string lbaEnd = "0";
};

// A box read as a number, or the message that refuses it.
template <typename T>
struct Checked {
  std::optional<T> value;
  std::string refusal;
  explicit operator bool() const { return value.has_value(); }
};

// A hexadecimal LBA box: 1 to 8 digits, an optional "0x", at most 7FFFFFFFh.
Checked<int32_t> ReadLbaBox(const std::string& text, const std::string& name);
// Three decimal MSF boxes, read by the same rule as a range on the command line: seconds below
// 60, frames below 75, no earlier than 00:02:00 (LBA 0).
Checked<int32_t> ReadMsfBoxes(const MsfTexts& texts, const std::string& name);
// A PI or PIF sum box: 1 to 32767 ECC blocks.
Checked<int16_t> ReadSumBox(const std::string& text);

// The range the boxes give: both LBAs. In auto detect mode the end is measured later, so only
// the start is read (end 0).
struct RangeValues {
  int32_t start = 0;
  int32_t end = 0;
};
Checked<RangeValues> ReadRangeBoxes(const RangeBoxes& boxes);

// The boxes brought into agreement with a range read in their mode: MSF mode writes the LBA
// boxes (hexadecimal without leading zeros), LBA mode the MSF boxes.
RangeBoxes AgreeingBoxes(const RangeBoxes& boxes, const RangeValues& range);
// "Check Size": start 0 (00:02:00), end the size (at least 6 hexadecimal digits).
RangeBoxes FilledBoxes(const RangeBoxes& boxes, uint32_t size);
// The MSF texts of an LBA.
MsfTexts MsfOf(int32_t lba);

}  // namespace dorvex::ui
