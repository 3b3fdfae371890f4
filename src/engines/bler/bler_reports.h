#pragma once

#include "engines/bler/bler_state.h"
#include "engines/frame/reporter.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// The report calls of the error-rate scans, on the worker: each updates the running state and
// rewrites displays of the reporter's board, then publishes it. Counts and totals are
// integers, averages have 4 significant digits and 2 decimals, speed and progress 3 and 1.
class BlerReports {
 public:
  BlerReports(const TestParams::ErrorRate& params, BlerState& state, Reporter& reporter)
      : params_(params), state_(state), reporter_(reporter) {}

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

  const TestParams::ErrorRate& params_;
  BlerState& state_;
  Reporter& reporter_;
};

}  // namespace dorvex
