#pragma once

#include <string>
#include <string_view>

namespace dorvex {

// Text from outside the program (a file's field, a drive's answer, an argument) as it may be
// printed to a terminal: control characters (C0, DEL, the C1 range) and bytes that are not
// UTF-8 become '?', so no escape sequence reaches the terminal. Every such text passes here.
std::string TerminalText(std::string_view text);

// Pads text with fill characters up to width, in front or after; longer text stays as is.
std::string PadString(const std::string& text, size_t width, char fill, bool inFront);

// A number rounded to `precision` significant digits and to `decimals` decimals, whichever
// keeps fewer digits, written with exactly `decimals` decimals (702.83, 4, 2 -> "702.80").
// Above `precision` integer digits it is written in exponent form ("1.235E5").
std::string FormatFixed(double value, int precision, int decimals);

// The number FormatFixed writes, as a number (702.83, 4, 2 -> 702.8): for a reader that needs the
// value a display shows without reading its text back.
double RoundFixed(double value, int precision, int decimals);

// The two forms the program uses: averages, and speeds, percentages and progress.
inline std::string FormatAverage(double value) {
  return FormatFixed(value, 4, 2);
}
inline std::string FormatRate(double value) {
  return FormatFixed(value, 3, 1);
}
inline double RoundAverage(double value) {
  return RoundFixed(value, 4, 2);
}
inline double RoundRate(double value) {
  return RoundFixed(value, 3, 1);
}

}  // namespace dorvex
