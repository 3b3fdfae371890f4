/*
 * Turns scan samples into chart bars. A bar's height and colour come from one count of the sample.
 * A full point also gets a position label, either a CD time or a hexadecimal DVD address. The
 * Point functions only add that label to what the Bar functions return, so each bar follows one
 * rule.
 */
#include "engines/results/chart_points.h"

#include <cstdio>

#include "drive/identify/time_math.h"
#include "engines/atip/atip_reports.h"

namespace dorvex {

std::string ChartPositionLabel(int32_t position, bool dvd) {
  char label[32];
  if (dvd) {
    std::snprintf(label, sizeof label, "%X", static_cast<unsigned>(position));
  } else {
    // Each part is zero-padded to at least two digits, so minute 4, second 27 and frame 50 give
    // "04:27:50".
    std::snprintf(label, sizeof label, "%2.2d:%2.2d:%2.2d", LbaMinute(position),
                  LbaSecond(position), LbaFrame(position));
  }
  return label;
}

ChartBar ErrorRateChartBar(const ScanSample& sample, ChartCount count, Colour colour,
                           Colour errorColour) {
  const int32_t value = count == ChartCount::kFirst ? sample.count1 : sample.count2;
  // An unreadable position draws as height 0 in errorColour, which sets it apart from a real count
  // of 0.
  if (value == kUnreadableCount) return {0.0, errorColour};
  return {static_cast<double>(value), colour};
}

ChartBar GrooveChartBar(const ScanSample& sample, ChartCount count, Colour colour) {
  // kFirst gives AtipErrorPercent of the errors (count1) over the units (count3); kSecond gives
  // the raw continuous errors.
  const double value = count == ChartCount::kFirst ? AtipErrorPercent(sample.count1, sample.count3)
                                                   : static_cast<double>(sample.count2);
  return {value, colour};
}

ChartPoint ErrorRateChartPoint(const ScanSample& sample, ChartCount count, bool dvd, Colour colour,
                               Colour errorColour) {
  const ChartBar bar = ErrorRateChartBar(sample, count, colour, errorColour);
  return {bar.value, ChartPositionLabel(sample.position, dvd), bar.colour};
}

ChartPoint GrooveChartPoint(const ScanSample& sample, ChartCount count, bool dvd, Colour colour) {
  const ChartBar bar = GrooveChartBar(sample, count, colour);
  return {bar.value, ChartPositionLabel(sample.position, dvd), bar.colour};
}

}  // namespace dorvex
