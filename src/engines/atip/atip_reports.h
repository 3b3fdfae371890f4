#pragma once

#include <cstdint>
#include <string>

#include "engines/atip/atip_params.h"
#include "engines/atip/atip_state.h"
#include "engines/frame/reporter.h"

namespace dorvex {

// Errors x 100 / units checked. A reply with no units checked has no error rate to speak of:
// it counts as 0 % rather than a division by zero.
double AtipErrorPercent(int64_t errors, int64_t units);

// The report call of the ATIP/ADIP scans, on the worker.
class AtipReports {
 public:
  AtipReports(const TestParams::Atip& params, AtipState& state, Reporter& reporter, bool dvd)
      : params_(params), state_(state), reporter_(reporter), dvd_(dvd) {}

  // After every sample: adds the current counts to the totals (averages are totals over the
  // entries of atipSamples) and shows the sample's error percentage and continuous errors,
  // the averages, totals, speed in X, position (a DVD's ADIP address, a CD's time and LBA)
  // and progress.
  void ReportAtipSample();

 private:
  const TestParams::Atip& params_;
  AtipState& state_;
  Reporter& reporter_;
  bool dvd_;
};

}  // namespace dorvex
