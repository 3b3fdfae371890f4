#pragma once

#include "engines/bler/bler_state.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// The report calls of the error-rate scans. Each runs on the UI thread while the worker waits:
// it reads the running state and the entry counts of the sample lists and rewrites display
// fields. Numbers: counts and totals in plain decimal, averages with 4 significant digits and 2
// decimals, speed, position and progress with 3 and 1.
class BlerReports {
 public:
  BlerReports(const TestParams::ErrorRate& params, BlerState& state)
      : params_(params), state_(state) {}

  // After every CD error sample: adds the current C1 and C2 to the totals and shows the counts,
  // averages (totals over the entries of cdSamples), speed, position and progress.
  void ReportCdSample();

  // When a DVD scan's position passes the speed window: progress, speed, position (decimal
  // LBA); recomputes the combined interval (ReportDvdSpeed) or the PI and PIF intervals
  // (ReportDvdSpeedSeparate) from the measured speed.
  void ReportDvdSpeed();
  void ReportDvdSpeedSeparate();

  // After every DVD sample: adds the current count(s) to the totals; rewrites the count
  // displays only on every (interval + 1)-th call. With `addToTotals` false the call only
  // refreshes (the closing refresh of a scan).
  void ReportDvdSample(bool addToTotals = true);
  void ReportPiSample(bool addToTotals = true);   // first display of each pair
  void ReportPifSample(bool addToTotals = true);  // second display of each pair

 private:
  void ShowDvdSpeed();
  void Show(DisplayField* field, const std::string& text);

  const TestParams::ErrorRate& params_;
  BlerState& state_;
};

}  // namespace dorvex
