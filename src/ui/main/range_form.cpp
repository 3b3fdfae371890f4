/*
 * Turns the Test Range boxes' texts into checked numbers, and numbers back into texts. Each Read
 * function returns a Checked that holds either the value or the message that refuses it.
 * ReadRangeBoxes picks the boxes its mode uses and stops at the first refusal. AgreeingBoxes and
 * FilledBoxes go the other way, writing texts from LBAs so that the MSF and LBA forms show the
 * same range.
 */
#include "ui/main/range_form.h"

#include <cctype>
#include <string_view>

#include "drive/identify/time_math.h"
#include "engines/range/range_text.h"

namespace dorvex::ui {

namespace {

// The largest int32_t, so an accepted LBA always fits the int32_t result.
constexpr int64_t kMaxLba = 0x7FFFFFFF;

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // Only spaces and tabs count as blanks; a text made of nothing else becomes empty.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Plain decimal digits, at most 9 of them; nothing else.
std::optional<int64_t> Decimal(const std::string& raw) {
  const std::string text = TrimBlanks(raw);
  // Nine digits keep the value at most 999999999, so the loop cannot overflow int64_t.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

Checked<int32_t> ReadLbaBox(const std::string& raw, const std::string& name) {
  const std::string trimmed = TrimBlanks(raw);
  std::string_view text(trimmed);
  // The prefix is dropped only when something follows it; "0x" alone stays as it is and is refused
  // at its 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  const std::string notHex = name + " is not a hexadecimal block address: \"" + raw + "\".";
  if (text.empty()) return {std::nullopt, notHex};
  int64_t value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {std::nullopt, notHex};
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    value = value * 16 + digit;
    // Checked after each digit, so the value is at most 7FFFFFFFh before the next multiply, and
    // 7FFFFFFFh * 16 + 15 still fits int64_t. "1A" gives 26; "80000000" is refused here.
    if (value > kMaxLba) return {std::nullopt, name + " is above 7FFFFFFFh."};
  }
  return {static_cast<int32_t>(value), {}};
}

Checked<int32_t> ReadMsfBoxes(const MsfTexts& texts, const std::string& name) {
  const MsfTime time = ReadMsfTime(texts.minute, texts.second, texts.frame);
  switch (time.fault) {
    case MsfFault::kNone:
      return {time.lba, {}};
    case MsfFault::kNotWhole:
      return {std::nullopt, name + " time needs whole numbers of minutes, seconds and frames."};
    case MsfFault::kSeconds:
      return {std::nullopt, name + " seconds must be below 60."};
    case MsfFault::kFrames:
      return {std::nullopt, name + " frames must be below 75."};
    case MsfFault::kBeforeFirstBlock:
      return {std::nullopt, name + " time is before 00:02:00, the first block (LBA 0)."};
    case MsfFault::kBeyondLastBlock:
      // Falls through to the message after the switch, which also answers any fault the cases do
      // not list.
      break;
  }
  return {std::nullopt, name + " time is beyond the last block address."};
}

Checked<int16_t> ReadSumBox(const std::string& text) {
  const auto value = Decimal(text);
  // "0" and "32768" both get this message, as does a text with any non-digit in it.
  if (!value || *value < 1 || *value > 32767) {
    return {std::nullopt, "PI/PIF sum must be between 1 and 32767 !"};
  }
  return {static_cast<int16_t>(*value), {}};
}

Checked<RangeValues> ReadRangeBoxes(const RangeBoxes& boxes) {
  // In MSF mode the LBA boxes are not read. The start is checked before the end, so a bad start's
  // message is the one returned.
  if (boxes.mode == RangeMode::kMsf) {
    const auto start = ReadMsfBoxes(boxes.start, "Start");
    if (!start) return {std::nullopt, start.refusal};
    const auto end = ReadMsfBoxes(boxes.end, "End");
    if (!end) return {std::nullopt, end.refusal};
    return {RangeValues{*start.value, *end.value}, {}};
  }
  const auto start = ReadLbaBox(boxes.lbaStart, "Start LBA");
  if (!start) return {std::nullopt, start.refusal};
  // Auto detect reads only Start LBA; the End LBA box may hold anything.
  if (boxes.mode == RangeMode::kAutoDetect) return {RangeValues{*start.value, 0}, {}};
  const auto end = ReadLbaBox(boxes.lbaEnd, "End LBA");
  if (!end) return {std::nullopt, end.refusal};
  return {RangeValues{*start.value, *end.value}, {}};
}

MsfTexts MsfOf(int32_t lba) {
  return {std::to_string(LbaMinute(lba)), std::to_string(LbaSecond(lba)),
          std::to_string(LbaFrame(lba))};
}

RangeBoxes AgreeingBoxes(const RangeBoxes& boxes, const RangeValues& range) {
  // In auto detect mode every box is left as it was.
  RangeBoxes out = boxes;
  if (boxes.mode == RangeMode::kMsf) {
    out.lbaStart = HexText(static_cast<uint32_t>(range.start));
    out.lbaEnd = HexText(static_cast<uint32_t>(range.end));
  } else if (boxes.mode == RangeMode::kLba) {
    out.start = MsfOf(range.start);
    out.end = MsfOf(range.end);
  }
  return out;
}

RangeBoxes FilledBoxes(const RangeBoxes& boxes, uint32_t size) {
  // The mode is kept. The start becomes 00:02:00 and LBA "0", and the end becomes the MSF texts
  // and the hex text of size.
  return RangeBoxes{boxes.mode, MsfTexts{"0", "2", "0"}, MsfOf(static_cast<int32_t>(size)),
                    std::string(1, '0'), SizeHexText(size)};
}

}  // namespace dorvex::ui
