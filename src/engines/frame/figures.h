#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dorvex {

// The live displays of the three tests. A scan (error rate or ATIP/ADIP) uses the first nine,
// the performance tests the progress and the rest.
enum class Display : uint8_t {
  kCurrent1,  // current C1 / PI / error percentage
  kCurrent2,  // current C2 / PIF / continuous errors
  kAverage1,
  kAverage2,
  kTotal1,
  kTotal2,
  kPosition,
  kSpeed,  // X
  kProgress,
  kStartRate,  // X
  kCurrentRate,
  kEndRate,
  kAverageRate,
  kFullMax,  // ms
  kFullAvg,
  kThirdMax,
  kThirdAvg,
  kRandomMax,
  kRandomAvg,
  kLtlMax,
  kLtlAvg,
};
inline constexpr size_t kDisplayCount = static_cast<size_t>(Display::kLtlAvg) + 1;

// How a figure is written as text (FigureText).
enum class FigureFormat : uint8_t {
  kNone,             // never shown: the display keeps its initial text
  kInteger,          // plain decimal
  kAverage,          // 4 significant digits, 2 decimals
  kRate,             // 3 significant digits, 1 decimal (speeds, per cent, rates, ms)
  kCdPosition,       // "mm:ss:ff (LBAh)"
  kDecimalPosition,  // the LBA in decimal (DVD error-rate scans)
  kHexPosition,      // "LBAh" (ADIP addresses)
};

// One display as a number. A test sets it where a label of the window would be rewritten;
// `writes` counts those rewrites, so a front end sees a figure set again to the same value.
struct Figure {
  FigureFormat format = FigureFormat::kNone;
  int32_t lba = 0;     // the positions
  int32_t minute = 0;  // kCdPosition
  int32_t second = 0;
  int32_t frame = 0;
  uint32_t writes = 0;
  double value = 0.0;
};

// Every display of a test, as the worker last published them.
struct Figures {
  std::array<Figure, kDisplayCount> displays{};

  const Figure& operator[](Display d) const { return displays[static_cast<size_t>(d)]; }
  void Set(Display d, FigureFormat format, double value) {
    Figure& f = displays[static_cast<size_t>(d)];
    f.format = format;
    f.value = value;
    ++f.writes;
  }
  void SetPosition(Display d, FigureFormat format, int32_t lba, int minute = 0, int second = 0,
                   int frame = 0) {
    Figure& f = displays[static_cast<size_t>(d)];
    f.format = format;
    f.lba = lba;
    f.minute = minute;
    f.second = second;
    f.frame = frame;
    ++f.writes;
  }
};

// The text a display shows for a figure; empty for one never shown. Every front end writes its
// figures through this, so the command line and the window show the same texts.
std::string FigureText(const Figure& figure);
// The number a display shows for a figure, rounded as its text is (99.96 as a rate is 100.0);
// the LBA of a position.
double ShownValue(const Figure& figure);

}  // namespace dorvex
