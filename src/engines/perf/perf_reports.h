#pragma once

#include <string>

#include "engines/frame/reporter.h"
#include "engines/perf/perf_params.h"
#include "engines/perf/perf_state.h"

namespace dorvex {

// The report calls of the performance tests, on the worker: each rewrites displays of the
// reporter's board and publishes it. Rates in X and times in ms are shown with 3 significant
// digits and 1 decimal.
class PerfReports {
 public:
  PerfReports(const TestParams::Performance& params, PerfState& state, Reporter& reporter, bool dvd)
      : params_(params), state_(state), reporter_(reporter), dvd_(dvd) {}

  // Average and maximum of a seek test in its two displays. The random and the
  // layer-to-layer test show the same two state fields in their own displays.
  void ShowFullStroke();
  void ShowOneThirdStroke();
  void ShowRandomSeek();
  void ShowLayerSeek();
  void ShowPerfProgress();
  void ShowStartRate();
  void ShowEndRate();
  // The current and average rate, and a point of the curve (in the results' ratePoints):
  // labelled "00", "01", ... (the point number) on a CD, "0.00G", "0.02G", ... (the position
  // in GB) on a DVD.
  void AddRatePoint();

  // The label AddRatePoint gives a point.
  static std::string RateLabel(bool dvd, int32_t points, double positionGb);

 private:
  void Show(Display display, double value);
  void Show(Display display1, double value1, Display display2, double value2);

  const TestParams::Performance& params_;
  PerfState& state_;
  Reporter& reporter_;
  bool dvd_;
};

}  // namespace dorvex
