#include "engines/atip/atip_run.h"

#include <cstdio>

namespace dorvex {

AtipRun::AtipRun(AtapiDevice& dev, TestParams::Atip& params, AtipState& state,
                 Dispatcher& dispatcher, const std::atomic<bool>& stop, bool dvd)
    : ScanRun(dev, dispatcher, params.statusBar, stop),
      params_(params),
      state_(state),
      dvd_(dvd),
      reports_(params, state, dvd) {}

void AtipRun::FailShown(const std::string& message) {
  Status(message);
  SetFailed(message);
}

void AtipRun::Emit(int64_t position, int32_t errors, int32_t continuous, int32_t units) {
  AtipState& s = state_;
  s.position = static_cast<int32_t>(position);
  s.units = units;
  s.errorPercent = AtipErrorPercent(errors, units);
  if (params_.results != nullptr) {
    params_.results->atipSamples.push_back({s.position, errors, continuous, units});
  }
  if (params_.realtimeChart) {
    // A CD point is labelled with its time; an ADIP point with its address.
    char label[32];
    if (dvd_) {
      std::snprintf(label, sizeof label, "%X", static_cast<unsigned>(s.position));
    } else {
      std::snprintf(label, sizeof label, "%2.2d:%2.2d:%2.2d", s.minute, s.second, s.frame);
    }
    const std::string text = label;
    const double percent = s.errorPercent;
    GetDispatcher().RunOnUiThread([&] {
      if (params_.series1 != nullptr) params_.series1->AddPoint(percent, text, params_.color1);
      if (params_.series2 != nullptr) params_.series2->AddPoint(continuous, text, params_.color2);
    });
  }
  s.currentErrors = errors;
  s.currentContinuous = continuous;
  GetDispatcher().RunOnUiThread([this] { reports_.ReportAtipSample(); });
}

}  // namespace dorvex
