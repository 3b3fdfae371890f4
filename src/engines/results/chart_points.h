#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/frame/scan_sample.h"

// The bars a chart draws for a test's samples: value, label and colour, looked up from the
// samples alone, so a chart drawn while the test runs and one drawn after it agree.
namespace dorvex {

// Colours are 0x00BBGGRR.
using Colour = uint32_t;

struct ChartPoint {
  double value = 0.0;
  std::string label;
  Colour colour = 0;
};

// Which count of a sample a chart shows: the first (C1, PI, error percentage) or the second
// (C2, PIF, continuous errors).
enum class ChartCount { kFirst, kSecond };

// A position as the charts label it: the CD time ("04:27:50") or the DVD address in
// hexadecimal ("2A000").
std::string ChartPositionLabel(int32_t position, bool dvd);

// A bar's height and colour alone: what a chart adds for every sample while a test runs (the
// label is looked up only where one shows).
struct ChartBar {
  double value = 0.0;
  Colour colour = 0;
};
ChartBar ErrorRateChartBar(const ScanSample& sample, ChartCount count, Colour colour,
                           Colour errorColour);
ChartBar GrooveChartBar(const ScanSample& sample, ChartCount count, Colour colour);

// A bar of an error-rate chart: the count in `colour`; a position between sessions shows 0 in
// `colour`, an unreadable one 0 in `errorColour`. Labelled with the CD time ("04:27:50") or
// the DVD address in hexadecimal ("2A000"). For a PIF sample of separate intervals, whose
// count is the first, ask for kFirst.
ChartPoint ErrorRateChartPoint(const ScanSample& sample, ChartCount count, bool dvd, Colour colour,
                               Colour errorColour);

// A bar of an ATIP/ADIP chart: the error percentage (errors x 100 / units) or the continuous
// errors, labelled with the CD time or the ADIP address in hexadecimal.
ChartPoint GrooveChartPoint(const ScanSample& sample, ChartCount count, bool dvd, Colour colour);

// The chart of a whole list.
template <class List, class PointOf>
std::vector<ChartPoint> ChartOf(const List& samples, PointOf pointOf) {
  std::vector<ChartPoint> points;
  for (const ScanSample& s : samples) points.push_back(pointOf(s));
  return points;
}

}  // namespace dorvex
