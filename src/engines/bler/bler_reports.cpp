/*
 * Publishes the BLER scan figures. A CD sample adds C1 and C2 to the totals and refreshes every
 * figure each time. DVD samples add PI and PIF to the totals but redraw only when their refresh
 * counter ticks, in a combined PI/PIF mode or in separate PI and PIF modes. Speed reports
 * recompute those refresh intervals from the current speed.
 */
#include "engines/bler/bler_reports.h"

#include "engines/frame/progress.h"
#include "engines/frame/speed_meter.h"
#include "engines/results/summary.h"

namespace dorvex {

namespace {

// The samples of a count so far: the divisor of its average.
size_t Entries(const TestResults* results, const CountSeries& series) {
  // A missing results block gives 0 entries.
  return results == nullptr ? 0 : series.Samples(*results).size();
}

// Three series layouts: CD, DVD with PI and PIF on one sum interval, and DVD with separate
// intervals; each picks which stored series divide the averages.
constexpr ErrorRateLayout kCd{.isDvd = false};
constexpr ErrorRateLayout kDvdCombined{.isDvd = true, .sameSumInterval = true};
constexpr ErrorRateLayout kDvdSeparate{.isDvd = true, .sameSumInterval = false};

constexpr auto kInt = FigureFormat::kInteger;
constexpr auto kAvg = FigureFormat::kAverage;
constexpr auto kRate = FigureFormat::kRate;

}  // namespace

void BlerReports::ReportCdSample() {
  BlerState& s = state_;
  s.totalC1 += s.currentC1;
  s.totalC2 += s.currentC2;
  const SeriesPair series = ErrorRateSeries(kCd);
  s.averageC1 = AverageOf(s.totalC1, Entries(params_.results, series.first));
  s.averageC2 = AverageOf(s.totalC2, Entries(params_.results, series.second));
  s.progress = static_cast<float>(Progress(s.position, params_.startLba, params_.endLba));
  Figures& b = reporter_.Board();
  b.Set(Display::kCurrent1, kInt, s.currentC1);
  b.Set(Display::kCurrent2, kInt, s.currentC2);
  b.Set(Display::kAverage1, kAvg, s.averageC1);
  b.Set(Display::kAverage2, kAvg, s.averageC2);
  b.Set(Display::kTotal1, kInt, static_cast<double>(s.totalC1));
  b.Set(Display::kTotal2, kInt, static_cast<double>(s.totalC2));
  b.Set(Display::kSpeed, kRate, s.speedKb / kCdKbPerX);
  b.SetPosition(Display::kPosition, FigureFormat::kCdPosition, s.position, s.minute, s.second,
                s.frame);
  b.Set(Display::kProgress, kRate, s.progress);
  reporter_.Publish();
}

// Shared by both DVD speed reports: it shows progress, speed in X and a decimal position, and
// leaves the error figures alone.
void BlerReports::ShowDvdSpeed() {
  BlerState& s = state_;
  s.progress = static_cast<float>(Progress(s.position, params_.startLba, params_.endLba));
  Figures& b = reporter_.Board();
  b.Set(Display::kSpeed, kRate, s.speedKb / kDvdKbPerX);
  b.SetPosition(Display::kPosition, FigureFormat::kDecimalPosition, s.position);
  b.Set(Display::kProgress, kRate, s.progress);
  reporter_.Publish();
}

void BlerReports::ReportDvdSpeed() {
  ShowDvdSpeed();
  // The combined refresh interval follows the speed: RefreshInterval combines the piSum setting
  // with a base taken from the current KB/s.
  state_.combinedRefresh.interval = RefreshInterval(params_.piSum, RefreshBase(state_.speedKb));
}

void BlerReports::ReportDvdSpeedSeparate() {
  ShowDvdSpeed();
  // One base serves both intervals, so the PI and PIF redraw rates follow the same speed.
  const int base = RefreshBase(state_.speedKb);
  state_.piRefresh.interval = RefreshInterval(params_.piSumSeparate, base);
  state_.pifRefresh.interval = RefreshInterval(params_.pifSum, base);
}

void BlerReports::ReportDvdSample(bool addToTotals) {
  BlerState& s = state_;
  // With addToTotals false the totals stay as they are, and only the refresh check and the display
  // run.
  if (addToTotals) {
    s.totalPi += s.currentPi;
    s.totalPif += s.currentPif;
  }
  // Totals grow on every sample, but the board is redrawn only when the refresh counter ticks, so
  // the averages are recomputed just at those points.
  if (!s.combinedRefresh.Tick()) return;
  const SeriesPair series = ErrorRateSeries(kDvdCombined);
  s.averagePi = AverageOf(s.totalPi, Entries(params_.results, series.first));
  s.averagePif = AverageOf(s.totalPif, Entries(params_.results, series.second));
  Figures& b = reporter_.Board();
  b.Set(Display::kCurrent1, kInt, s.currentPi);
  b.Set(Display::kCurrent2, kInt, s.currentPif);
  b.Set(Display::kAverage1, kAvg, s.averagePi);
  b.Set(Display::kAverage2, kAvg, s.averagePif);
  b.Set(Display::kTotal1, kInt, static_cast<double>(s.totalPi));
  b.Set(Display::kTotal2, kInt, static_cast<double>(s.totalPif));
  reporter_.Publish();
}

void BlerReports::ReportPiSample(bool addToTotals) {
  BlerState& s = state_;
  // Same scheme for PI alone: totals always, the board only on a piRefresh tick, and only the
  // first column is touched.
  if (addToTotals) s.totalPi += s.currentPi;
  if (!s.piRefresh.Tick()) return;
  s.averagePi = AverageOf(s.totalPi, Entries(params_.results, ErrorRateSeries(kDvdSeparate).first));
  Figures& b = reporter_.Board();
  b.Set(Display::kCurrent1, kInt, s.currentPi);
  b.Set(Display::kAverage1, kAvg, s.averagePi);
  b.Set(Display::kTotal1, kInt, static_cast<double>(s.totalPi));
  reporter_.Publish();
}

void BlerReports::ReportPifSample(bool addToTotals) {
  BlerState& s = state_;
  // PIF alone, in the second column, on its own pifRefresh counter.
  if (addToTotals) s.totalPif += s.currentPif;
  if (!s.pifRefresh.Tick()) return;
  s.averagePif =
      AverageOf(s.totalPif, Entries(params_.results, ErrorRateSeries(kDvdSeparate).second));
  Figures& b = reporter_.Board();
  b.Set(Display::kCurrent2, kInt, s.currentPif);
  b.Set(Display::kAverage2, kAvg, s.averagePif);
  b.Set(Display::kTotal2, kInt, static_cast<double>(s.totalPif));
  reporter_.Publish();
}

}  // namespace dorvex
