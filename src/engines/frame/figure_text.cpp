/*
 * Turns a Figure into the text and the number a display shows, choosing by its format. Positions
 * use lba (and, for CD positions, minute, second and frame); the other formats use value. The two
 * functions round alike, so the number matches the text.
 */
#include <cstdio>

#include "engines/frame/figures.h"
#include "system/text.h"

namespace dorvex {

std::string FigureText(const Figure& f) {
  char text[48];
  switch (f.format) {
    case FigureFormat::kNone:
      return {};
    case FigureFormat::kInteger:
      // The cast truncates toward zero: 12.9 prints as "12", as ShownValue returns 12.
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(f.value));
      return text;
    case FigureFormat::kAverage:
      return FormatAverage(f.value);
    case FigureFormat::kRate:
      return FormatRate(f.value);
    case FigureFormat::kCdPosition:
      // Minute 3, second 5, frame 7 and LBA 0x1F give "03:05:07 (1Fh)". The LBA goes through
      // unsigned, so a negative one prints in two's-complement hex.
      std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d (%Xh)", f.minute, f.second, f.frame,
                    static_cast<unsigned>(f.lba));
      return text;
    case FigureFormat::kDecimalPosition:
      return std::to_string(f.lba);
    case FigureFormat::kHexPosition:
      std::snprintf(text, sizeof text, "%Xh", static_cast<unsigned>(f.lba));
      return text;
  }
  // Reached only for a value outside the enumerators.
  return {};
}

double ShownValue(const Figure& f) {
  switch (f.format) {
    case FigureFormat::kNone:
      return 0.0;
    case FigureFormat::kInteger:
      return static_cast<double>(static_cast<long long>(f.value));
    case FigureFormat::kAverage:
      return RoundAverage(f.value);
    case FigureFormat::kRate:
      return RoundRate(f.value);
    case FigureFormat::kCdPosition:
    case FigureFormat::kDecimalPosition:
    case FigureFormat::kHexPosition:
      break;
  }
  return f.lba;
}

}  // namespace dorvex
