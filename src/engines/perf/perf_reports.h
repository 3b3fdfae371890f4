#pragma once

#include <string>

#include "engines/perf/perf_params.h"
#include "engines/perf/perf_state.h"

namespace dorvex {

// The report calls of the performance tests, on the UI thread while the worker waits. Rates
// in X and times in ms are shown with 3 significant digits and 1 decimal.
class PerfReports {
 public:
  PerfReports(const TestParams::Performance& params, PerfState& state, bool dvd)
      : params_(params), state_(state), dvd_(dvd) {}

  // Average and maximum of a seek test in its two displays. The random and the
  // layer-to-layer test show the same two state fields in their own displays.
  void ShowFullStroke();
  void ShowOneThirdStroke();
  void ShowRandomSeek();
  void ShowLayerSeek();
  void ShowPerfProgress();
  void ShowStartRate();
  void ShowEndRate();
  // The current and average rate, and a point of the curve: labelled "00", "01", ... (the
  // point number) on a CD, "0.00G", "0.02G", ... (the position in GB) on a DVD.
  void AddRatePoint();

  // The label AddRatePoint gives a point.
  static std::string RateLabel(bool dvd, int32_t points, double positionGb);

 private:
  void Show(DisplayField* field, double value);

  const TestParams::Performance& params_;
  PerfState& state_;
  bool dvd_;
};

}  // namespace dorvex
