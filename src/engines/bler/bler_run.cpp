#include "engines/bler/bler_run.h"

#include "drive/commands/vendor.h"
#include "drive/tables/sense_table.h"
#include "engines/bler/routines.h"

namespace dorvex {

bool HasDataBuffer(AtapiDevice& dev) {
  return dev.DataIn() != nullptr && dev.DataInLength() > 0;
}

BlerRun::BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state,
                 Dispatcher& dispatcher, const std::atomic<bool>& stop)
    : dev_(dev),
      params_(params),
      state_(state),
      dispatcher_(dispatcher),
      stop_(stop),
      reports_(params, state) {}

BlerRun::~BlerRun() {
  CloseMeasuring();
}

void BlerRun::Status(const std::string& text) {
  if (params_.statusBar == nullptr) return;
  dispatcher_.RunOnUiThread([this, &text] { params_.statusBar->SetStatusText(text); });
}

void BlerRun::Finish() {
  if (Stopped()) {
    outcome_.end = ScanEnd::kCancelled;
    Status("Cancelled.");
  } else if (outcome_.end == ScanEnd::kFailed) {
    // The scan gave up with a message; it stays the last text rather than "Done.".
    Status(outcome_.reason);
  } else {
    outcome_.end = ScanEnd::kDone;
    Status("Done.");
  }
}

void BlerRun::CancelSilently() {
  outcome_.end = ScanEnd::kCancelled;
}

void BlerRun::Fail(const std::string& what) {
  outcome_.end = ScanEnd::kFailed;
  outcome_.reason = what + ": " + SenseText(dev_);
}

void BlerRun::FailShown(const std::string& message) {
  outcome_.end = ScanEnd::kFailed;
  outcome_.reason = message;
}

bool BlerRun::OpenMeasuring() {
  measuring_ = true;
  return DiagSession(dev_, kDiagSessionStart);
}

void BlerRun::CloseMeasuring() {
  if (!measuring_) return;
  measuring_ = false;
  DiagSession(dev_, kDiagSessionStop);
}

void BlerRun::ForceCloseMeasuring() {
  measuring_ = false;
  DiagSession(dev_, kDiagSessionStop);
}

void BlerRun::ReportCdSample() {
  dispatcher_.RunOnUiThread([this] { reports_.ReportCdSample(); });
}
void BlerRun::ReportDvdSpeed() {
  dispatcher_.RunOnUiThread([this] { reports_.ReportDvdSpeed(); });
}
void BlerRun::ReportDvdSpeedSeparate() {
  dispatcher_.RunOnUiThread([this] { reports_.ReportDvdSpeedSeparate(); });
}
void BlerRun::ReportDvdSample(bool addToTotals) {
  dispatcher_.RunOnUiThread([this, addToTotals] { reports_.ReportDvdSample(addToTotals); });
}
void BlerRun::ReportPiSample(bool addToTotals) {
  dispatcher_.RunOnUiThread([this, addToTotals] { reports_.ReportPiSample(addToTotals); });
}
void BlerRun::ReportPifSample(bool addToTotals) {
  dispatcher_.RunOnUiThread([this, addToTotals] { reports_.ReportPifSample(addToTotals); });
}

void BlerRun::ChartPoints(double value1, Colour colour1, double value2, Colour colour2,
                          const std::string& label) {
  if (!params_.realtimeChart) return;
  dispatcher_.RunOnUiThread([&] {
    if (params_.series1 != nullptr) params_.series1->AddPoint(value1, label, colour1);
    if (params_.series2 != nullptr) params_.series2->AddPoint(value2, label, colour2);
  });
}

void BlerRun::ChartPoint1(double value, Colour colour, const std::string& label) {
  if (!params_.realtimeChart || params_.series1 == nullptr) return;
  dispatcher_.RunOnUiThread([&] { params_.series1->AddPoint(value, label, colour); });
}

void BlerRun::ChartPoint2(double value, Colour colour, const std::string& label) {
  if (!params_.realtimeChart || params_.series2 == nullptr) return;
  dispatcher_.RunOnUiThread([&] { params_.series2->AddPoint(value, label, colour); });
}

}  // namespace dorvex
