#include "engines/atip/atip_run.h"

#include <cstdio>

#include "drive/commands/vendor.h"
#include "drive/tables/sense_table.h"

namespace dorvex {

AtipRun::AtipRun(AtapiDevice& dev, TestParams::Atip& params, AtipState& state,
                 Dispatcher& dispatcher, const std::atomic<bool>& stop, bool dvd)
    : dev_(dev),
      params_(params),
      state_(state),
      dispatcher_(dispatcher),
      stop_(stop),
      dvd_(dvd),
      reports_(params, state, dvd) {}

AtipRun::~AtipRun() {
  CloseMeasuring();
}

void AtipRun::Status(const std::string& text) {
  if (params_.statusBar == nullptr) return;
  dispatcher_.RunOnUiThread([this, &text] { params_.statusBar->SetStatusText(text); });
}

void AtipRun::Finish() {
  if (Stopped()) {
    outcome_.end = ScanEnd::kCancelled;
    Status("Cancelled.");
  } else if (outcome_.end == ScanEnd::kFailed) {
    Status(outcome_.reason);
  } else {
    outcome_.end = ScanEnd::kDone;
    Status("Done.");
  }
}

void AtipRun::Fail(const std::string& what) {
  outcome_.end = ScanEnd::kFailed;
  outcome_.reason = what + ": " + SenseText(dev_);
}

void AtipRun::FailShown(const std::string& message) {
  Status(message);
  outcome_.end = ScanEnd::kFailed;
  outcome_.reason = message;
}

bool AtipRun::OpenMeasuring() {
  measuring_ = true;
  return DiagSession(dev_, kDiagSessionStart);
}

void AtipRun::CloseMeasuring() {
  if (!measuring_) return;
  measuring_ = false;
  DiagSession(dev_, kDiagSessionStop);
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
    dispatcher_.RunOnUiThread([&] {
      if (params_.series1 != nullptr) params_.series1->AddPoint(percent, text, params_.color1);
      if (params_.series2 != nullptr) params_.series2->AddPoint(continuous, text, params_.color2);
    });
  }
  s.currentErrors = errors;
  s.currentContinuous = continuous;
  dispatcher_.RunOnUiThread([this] { reports_.ReportAtipSample(); });
}

}  // namespace dorvex
