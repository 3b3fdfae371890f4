#include "engines/atip/atip_reports.h"

#include <cstdio>

#include "engines/frame/progress.h"
#include "engines/frame/speed_meter.h"
#include "system/text.h"

namespace dorvex {

double AtipErrorPercent(int64_t errors, int64_t units) {
  if (units <= 0) return 0.0;
  return static_cast<double>(errors) * 100.0 / static_cast<double>(units);
}

void AtipReports::Show(DisplayField* field, const std::string& text) {
  if (field != nullptr) field->SetText(text);
}

void AtipReports::ReportAtipSample() {
  AtipState& s = state_;
  s.totalErrors += s.currentErrors;
  s.totalContinuous += s.currentContinuous;
  const size_t entries = params_.results == nullptr ? 0 : params_.results->atipSamples.size();
  if (entries > 0) {
    s.averageErrors = static_cast<double>(s.totalErrors) / static_cast<double>(entries);
    s.averageContinuous = static_cast<double>(s.totalContinuous) / static_cast<double>(entries);
  }
  s.progress = static_cast<float>(Progress(s.position, params_.startLba, params_.endLba));

  Show(params_.currentDisplay1, FormatRate(s.errorPercent));
  Show(params_.currentDisplay2, std::to_string(s.currentContinuous));
  Show(params_.averageDisplay1, FormatAverage(s.averageErrors));
  Show(params_.averageDisplay2, FormatAverage(s.averageContinuous));
  Show(params_.totalDisplay1, std::to_string(s.totalErrors));
  Show(params_.totalDisplay2, std::to_string(s.totalContinuous));
  Show(params_.speedDisplay, FormatRate(s.speedKb / (dvd_ ? kDvdKbPerX : kCdKbPerX)));
  char position[48];
  if (dvd_) {
    std::snprintf(position, sizeof position, "%Xh", static_cast<unsigned>(s.position));
  } else {
    std::snprintf(position, sizeof position, "%2.2d:%2.2d:%2.2d (%Xh)", s.minute, s.second, s.frame,
                  static_cast<unsigned>(s.position));
  }
  Show(params_.positionDisplay, position);
  Show(params_.progressDisplay, FormatRate(s.progress));
}

}  // namespace dorvex
