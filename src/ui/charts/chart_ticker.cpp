/*
 * Turns an axis tick into a label by rounding it to a sample position and asking
 * ErrorRateChartPoint; negative ticks get no label.
 */
#include "ui/charts/chart_ticker.h"

#include <cmath>

#include "engines/results/chart_points.h"

namespace dorvex::ui {

QString PositionTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  ScanSample at;
  at.position = static_cast<int32_t>(std::lround(tick));
  if (at.position < 0) return {};
  return QString::fromStdString(ErrorRateChartPoint(at, ChartCount::kFirst, dvd_, 0, 0).label);
}

}  // namespace dorvex::ui
