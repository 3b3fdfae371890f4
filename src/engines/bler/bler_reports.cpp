#include "engines/bler/bler_reports.h"

#include <cstdio>
#include <string>

#include "engines/frame/progress.h"
#include "engines/frame/speed_meter.h"
#include "system/text.h"

namespace dorvex {

namespace {

double Average(int64_t total, size_t entries) {
  return entries == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(entries);
}

size_t Entries(const ScanResults* results, SampleList ScanResults::*list) {
  return results == nullptr ? 0 : (results->*list).size();
}

}  // namespace

void BlerReports::Show(DisplayField* field, const std::string& text) {
  if (field != nullptr) field->SetText(text);
}

void BlerReports::ReportCdSample() {
  BlerState& s = state_;
  s.totalC1 += s.currentC1;
  s.totalC2 += s.currentC2;
  const size_t entries = Entries(params_.results, &ScanResults::cdSamples);
  s.averageC1 = Average(s.totalC1, entries);
  s.averageC2 = Average(s.totalC2, entries);
  s.progress = static_cast<float>(Progress(s.position, params_.startLba, params_.endLba));
  Show(params_.currentDisplay1, std::to_string(s.currentC1));
  Show(params_.currentDisplay2, std::to_string(s.currentC2));
  Show(params_.averageDisplay1, FormatAverage(s.averageC1));
  Show(params_.averageDisplay2, FormatAverage(s.averageC2));
  Show(params_.totalDisplay1, std::to_string(s.totalC1));
  Show(params_.totalDisplay2, std::to_string(s.totalC2));
  Show(params_.speedDisplay, FormatRate(s.speedKb / kCdKbPerX));
  char position[48];
  std::snprintf(position, sizeof position, "%2.2d:%2.2d:%2.2d (%Xh)", s.minute, s.second, s.frame,
                static_cast<unsigned>(s.position));
  Show(params_.positionDisplay, position);
  Show(params_.progressDisplay, FormatRate(s.progress));
}

void BlerReports::ShowDvdSpeed() {
  BlerState& s = state_;
  s.progress = static_cast<float>(Progress(s.position, params_.startLba, params_.endLba));
  Show(params_.speedDisplay, FormatRate(s.speedKb / kDvdKbPerX));
  Show(params_.positionDisplay, std::to_string(s.position));
  Show(params_.progressDisplay, FormatRate(s.progress));
}

void BlerReports::ReportDvdSpeed() {
  ShowDvdSpeed();
  state_.combinedRefresh.interval = RefreshInterval(params_.piSum, RefreshBase(state_.speedKb));
}

void BlerReports::ReportDvdSpeedSeparate() {
  ShowDvdSpeed();
  const int base = RefreshBase(state_.speedKb);
  state_.piRefresh.interval = RefreshInterval(params_.piSumSeparate, base);
  state_.pifRefresh.interval = RefreshInterval(params_.pifSum, base);
}

void BlerReports::ReportDvdSample(bool addToTotals) {
  BlerState& s = state_;
  if (addToTotals) {
    s.totalPi += s.currentPi;
    s.totalPif += s.currentPif;
  }
  if (!s.combinedRefresh.Tick()) return;
  const size_t entries = Entries(params_.results, &ScanResults::dvdSamples);
  s.averagePi = Average(s.totalPi, entries);
  s.averagePif = Average(s.totalPif, entries);
  Show(params_.currentDisplay1, std::to_string(s.currentPi));
  Show(params_.currentDisplay2, std::to_string(s.currentPif));
  Show(params_.averageDisplay1, FormatAverage(s.averagePi));
  Show(params_.averageDisplay2, FormatAverage(s.averagePif));
  Show(params_.totalDisplay1, std::to_string(s.totalPi));
  Show(params_.totalDisplay2, std::to_string(s.totalPif));
}

void BlerReports::ReportPiSample(bool addToTotals) {
  BlerState& s = state_;
  if (addToTotals) s.totalPi += s.currentPi;
  if (!s.piRefresh.Tick()) return;
  s.averagePi = Average(s.totalPi, Entries(params_.results, &ScanResults::piSamples));
  Show(params_.currentDisplay1, std::to_string(s.currentPi));
  Show(params_.averageDisplay1, FormatAverage(s.averagePi));
  Show(params_.totalDisplay1, std::to_string(s.totalPi));
}

void BlerReports::ReportPifSample(bool addToTotals) {
  BlerState& s = state_;
  if (addToTotals) s.totalPif += s.currentPif;
  if (!s.pifRefresh.Tick()) return;
  s.averagePif = Average(s.totalPif, Entries(params_.results, &ScanResults::pifSamples));
  Show(params_.currentDisplay2, std::to_string(s.currentPif));
  Show(params_.averageDisplay2, FormatAverage(s.averagePif));
  Show(params_.totalDisplay2, std::to_string(s.totalPif));
}

}  // namespace dorvex
