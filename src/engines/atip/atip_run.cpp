/*
 * Binds an ATIP/ADIP routine to its drive, parameters and state, and turns each measured sample
 * into a stored result and a published report.
 */
#include "engines/atip/atip_run.h"

namespace dorvex {

AtipRun::AtipRun(AtapiDevice& dev, TestParams::Atip& params, AtipState& state,
                 const TestFrame& frame, bool dvd)
    : ScanRun(dev, frame),
      params_(params),
      state_(state),
      dvd_(dvd),
      reports_(params, state, frame.GetReporter(), dvd) {}

void AtipRun::FailShown(const std::string& message) {
  Status(message);
  SetFailed(message);
}

void AtipRun::Emit(int64_t position, int32_t errors, int32_t continuous, int32_t units) {
  AtipState& s = state_;
  // Position, units, error percent and current counts are all stored before ReportAtipSample,
  // which reads them and adds the current counts to the totals.
  s.position = static_cast<int32_t>(position);
  s.units = units;
  s.errorPercent = AtipErrorPercent(errors, units);
  if (params_.results != nullptr) {
    params_.results->atipSamples.push_back({s.position, errors, continuous, units});
  }
  s.currentErrors = errors;
  s.currentContinuous = continuous;
  reports_.ReportAtipSample();
}

}  // namespace dorvex
