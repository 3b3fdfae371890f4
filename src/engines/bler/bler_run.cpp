#include "engines/bler/bler_run.h"

#include "engines/bler/routines.h"

namespace dorvex {

bool HasDataBuffer(AtapiDevice& dev) {
  return dev.DataIn() != nullptr && dev.DataInLength() > 0;
}

BlerRun::BlerRun(AtapiDevice& dev, TestParams::ErrorRate& params, BlerState& state,
                 Dispatcher& dispatcher, const std::atomic<bool>& stop)
    : ScanRun(dev, dispatcher, params.statusBar, stop),
      params_(params),
      state_(state),
      reports_(params, state) {}

void BlerRun::CancelSilently() {
  SetEnd(ScanEnd::kCancelled);
}

void BlerRun::FailShown(const std::string& message) {
  SetFailed(message);
}

void BlerRun::ReportCdSample() {
  GetDispatcher().RunOnUiThread([this] { reports_.ReportCdSample(); });
}
void BlerRun::ReportDvdSpeed() {
  GetDispatcher().RunOnUiThread([this] { reports_.ReportDvdSpeed(); });
}
void BlerRun::ReportDvdSpeedSeparate() {
  GetDispatcher().RunOnUiThread([this] { reports_.ReportDvdSpeedSeparate(); });
}
void BlerRun::ReportDvdSample(bool addToTotals) {
  GetDispatcher().RunOnUiThread([this, addToTotals] { reports_.ReportDvdSample(addToTotals); });
}
void BlerRun::ReportPiSample(bool addToTotals) {
  GetDispatcher().RunOnUiThread([this, addToTotals] { reports_.ReportPiSample(addToTotals); });
}
void BlerRun::ReportPifSample(bool addToTotals) {
  GetDispatcher().RunOnUiThread([this, addToTotals] { reports_.ReportPifSample(addToTotals); });
}

void BlerRun::ChartPoints(double value1, Colour colour1, double value2, Colour colour2,
                          const std::string& label) {
  if (!params_.realtimeChart) return;
  GetDispatcher().RunOnUiThread([&] {
    if (params_.series1 != nullptr) params_.series1->AddPoint(value1, label, colour1);
    if (params_.series2 != nullptr) params_.series2->AddPoint(value2, label, colour2);
  });
}

void BlerRun::ChartPoint1(double value, Colour colour, const std::string& label) {
  if (!params_.realtimeChart || params_.series1 == nullptr) return;
  GetDispatcher().RunOnUiThread([&] { params_.series1->AddPoint(value, label, colour); });
}

void BlerRun::ChartPoint2(double value, Colour colour, const std::string& label) {
  if (!params_.realtimeChart || params_.series2 == nullptr) return;
  GetDispatcher().RunOnUiThread([&] { params_.series2->AddPoint(value, label, colour); });
}

}  // namespace dorvex
