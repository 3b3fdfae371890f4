/*
 * Turns the performance state into display values and rate points. Each Show sets one or two
 * rate-formatted figures on the reporter's board, then publishes once, so a pair of displays
 * changes together.
 */
#include "engines/perf/perf_reports.h"

#include <cstdio>

namespace dorvex {

// On a DVD the position gets two decimals and a "G": 1.5 gives "1.50G". On a CD the point number
// gets at least two digits: 7 gives "07", 123 gives "123". snprintf cuts any text at 31
// characters.
std::string PerfReports::RateLabel(bool dvd, int32_t points, double positionGb) {
  char label[32];
  if (dvd) {
    std::snprintf(label, sizeof label, "%2.2fG", positionGb);
  } else {
    std::snprintf(label, sizeof label, "%.2d", points);
  }
  return label;
}

void PerfReports::Show(Display display, double value) {
  reporter_.Board().Set(display, FigureFormat::kRate, value);
  reporter_.Publish();
}

void PerfReports::Show(Display display1, double value1, Display display2, double value2) {
  reporter_.Board().Set(display1, FigureFormat::kRate, value1);
  reporter_.Board().Set(display2, FigureFormat::kRate, value2);
  reporter_.Publish();
}

void PerfReports::ShowFullStroke() {
  Show(Display::kFullAvg, state_.fullAverage, Display::kFullMax, state_.fullMaximum);
}

void PerfReports::ShowOneThirdStroke() {
  Show(Display::kThirdAvg, state_.oneThirdAverage, Display::kThirdMax, state_.oneThirdMaximum);
}

void PerfReports::ShowRandomSeek() {
  Show(Display::kRandomAvg, state_.randomAverage, Display::kRandomMax, state_.randomMaximum);
}

void PerfReports::ShowLayerSeek() {
  // The layer-to-layer test reads the random seek's average and maximum fields.
  Show(Display::kLtlAvg, state_.randomAverage, Display::kLtlMax, state_.randomMaximum);
}

void PerfReports::ShowPerfProgress() {
  Show(Display::kProgress, state_.progress);
}

void PerfReports::ShowStartRate() {
  Show(Display::kStartRate, state_.startRate);
}

void PerfReports::ShowEndRate() {
  Show(Display::kEndRate, state_.endRate);
}

// A point is stored only when the parameters carry a results block; the two displays are updated
// either way.
void PerfReports::AddRatePoint() {
  if (params_.results != nullptr) {
    params_.results->ratePoints.push_back(
        {state_.currentRate, RateLabel(dvd_, state_.points, state_.positionGb)});
  }
  Show(Display::kCurrentRate, state_.currentRate, Display::kAverageRate, state_.averageRate);
}

}  // namespace dorvex
