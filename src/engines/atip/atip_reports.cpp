/*
 * Turns the running ATIP/ADIP state into published figures after each sample: AtipErrorPercent
 * gives a sample's error rate, and ReportAtipSample adds the sample to the totals, recomputes
 * averages and progress, then fills the reporter's board and publishes it.
 */
#include "engines/atip/atip_reports.h"

#include "engines/frame/progress.h"
#include "engines/frame/speed_meter.h"
#include "engines/results/summary.h"

namespace dorvex {

double AtipErrorPercent(int64_t errors, int64_t units) {
  if (units <= 0) return 0.0;
  // For example, 3 errors over 150 units gives 3 x 100 / 150 = 2.0 %.
  return static_cast<double>(errors) * 100.0 / static_cast<double>(units);
}

void AtipReports::ReportAtipSample() {
  AtipState& s = state_;
  s.totalErrors += s.currentErrors;
  s.totalContinuous += s.currentContinuous;
  // The divisor of the averages is the sample count of GrooveSeries' first series; with no results
  // block it is 0 and the averages keep their previous values.
  const size_t entries =
      params_.results == nullptr ? 0 : GrooveSeries().first.Samples(*params_.results).size();
  if (entries > 0) {
    s.averageErrors = AverageOf(s.totalErrors, entries);
    s.averageContinuous = AverageOf(s.totalContinuous, entries);
  }
  s.progress = static_cast<float>(Progress(s.position, params_.startLba, params_.endLba));

  Figures& b = reporter_.Board();
  b.Set(Display::kCurrent1, FigureFormat::kRate, s.errorPercent);
  b.Set(Display::kCurrent2, FigureFormat::kInteger, s.currentContinuous);
  b.Set(Display::kAverage1, FigureFormat::kAverage, s.averageErrors);
  b.Set(Display::kAverage2, FigureFormat::kAverage, s.averageContinuous);
  b.Set(Display::kTotal1, FigureFormat::kInteger, static_cast<double>(s.totalErrors));
  b.Set(Display::kTotal2, FigureFormat::kInteger, static_cast<double>(s.totalContinuous));
  // Speed is kept in KB/s and shown in X, divided by the DVD or the CD per-X rate according to
  // dvd_.
  b.Set(Display::kSpeed, FigureFormat::kRate, s.speedKb / (dvd_ ? kDvdKbPerX : kCdKbPerX));
  if (dvd_) {
    b.SetPosition(Display::kPosition, FigureFormat::kHexPosition, s.position);
  } else {
    b.SetPosition(Display::kPosition, FigureFormat::kCdPosition, s.position, s.minute, s.second,
                  s.frame);
  }
  b.Set(Display::kProgress, FigureFormat::kRate, s.progress);
  reporter_.Publish();
}

}  // namespace dorvex
