#include "engines/perf/perf_reports.h"

#include <cstdio>

#include "system/text.h"

namespace dorvex {

std::string PerfReports::RateLabel(bool dvd, int32_t points, double positionGb) {
  char label[32];
  if (dvd) {
    std::snprintf(label, sizeof label, "%2.2fG", positionGb);
  } else {
    std::snprintf(label, sizeof label, "%.2d", points);
  }
  return label;
}

void PerfReports::Show(DisplayField* field, double value) {
  if (field != nullptr) field->SetText(FormatRate(value));
}

void PerfReports::ShowFullStroke() {
  Show(params_.fullAvgDisplay, state_.fullAverage);
  Show(params_.fullMaxDisplay, state_.fullMaximum);
}

void PerfReports::ShowOneThirdStroke() {
  Show(params_.oneThirdAvgDisplay, state_.oneThirdAverage);
  Show(params_.oneThirdMaxDisplay, state_.oneThirdMaximum);
}

void PerfReports::ShowRandomSeek() {
  Show(params_.randomAvgDisplay, state_.randomAverage);
  Show(params_.randomMaxDisplay, state_.randomMaximum);
}

void PerfReports::ShowLayerSeek() {
  Show(params_.ltlAvgDisplay, state_.randomAverage);
  Show(params_.ltlMaxDisplay, state_.randomMaximum);
}

void PerfReports::ShowPerfProgress() {
  Show(params_.progressDisplay, state_.progress);
}

void PerfReports::ShowStartRate() {
  Show(params_.startRateDisplay, state_.startRate);
}

void PerfReports::ShowEndRate() {
  Show(params_.endRateDisplay, state_.endRate);
}

void PerfReports::AddRatePoint() {
  Show(params_.currentRateDisplay, state_.currentRate);
  Show(params_.averageRateDisplay, state_.averageRate);
  if (params_.series != nullptr) {
    params_.series->AddPoint(state_.currentRate, RateLabel(dvd_, state_.points, state_.positionGb),
                             params_.color);
  }
}

}  // namespace dorvex
