#include "ui/main/pages/groove_page.h"

#include <QCheckBox>
#include <QLabel>
#include <algorithm>

#include "engines/range/disc_raw_size.h"
#include "engines/results/atip_csv.h"
#include "system/text.h"
#include "ui/charts/chart_view.h"

namespace dorvex::ui {

namespace {

const ScanPageLook kGrooveLook{"ATER/ADER",
                               "tabATIP",
                               "chATIP1",
                               "chATIP2",
                               "C11",
                               "C21",
                               "Cur.",
                               "Max.",
                               false,
                               SavedScanKind::kCdGroove,
                               SavedScanKind::kDvdGroove};

const ScanChoiceKeys kGrooveKeys{&WindowSettings::atipSpeedCd,
                                 &WindowSettings::atipSpeedDvd,
                                 &WindowSettings::atip1Color,
                                 &WindowSettings::atip2Color,
                                 &WindowSettings::atipErrorColor,
                                 &WindowSettings::atipErrorValue,
                                 &WindowSettings::atipRealtime,
                                 2,
                                 3};

}  // namespace

GroovePage::GroovePage(PageFrame& frame, QObject* parent)
    : ScanPage(Page::kGroove, kGrooveLook, kGrooveKeys, BuildGrooveSettings(), &DetectDiscRawSize,
               frame, parent) {}

void GroovePage::ShowDisc(const DiscSetup& disc) {
  ScanPage::ShowDisc(disc);
  Upper()->SetTitle(QString::fromStdString(disc.grooveTitle1));
  Lower()->SetTitle(QString::fromStdString(disc.grooveTitle2));
}

void GroovePage::LoadChoices() {
  ScanPage::LoadChoices();
  settings_.write->setChecked(Stored().atipWrite);
}

void GroovePage::StoreChoices() {
  ScanPage::StoreChoices();
  Stored().atipWrite = settings_.write->isChecked();
}

std::optional<std::string> GroovePage::ReadOwnChoices(TestRequest& request) {
  request.writeFirst = settings_.write->isChecked();
  return std::nullopt;
}

void GroovePage::Launching(const TestChoice& choice, const DiscSetup& disc) {
  ScanPage::Launching(choice, disc);
  labels_.row1->setText(disc.isDvd ? "ADER" : "ATER");
  labels_.row2->setText("Cont.");
}

void GroovePage::ShowMaxima(const TestResults& r, const TestChoice&) {
  double percent = 0.0;
  int32_t continuous = 0;
  for (const ScanSample& s : r.atipSamples) {
    if (s.count3 > 0) percent = std::max(percent, s.count1 * 100.0 / s.count3);
    continuous = std::max(continuous, s.count2);
  }
  labels_.cur1->setText(QString::fromStdString(FormatRate(percent)));
  labels_.cur2->setText(QString::number(continuous));
}

void GroovePage::ShowRecoveredTotals(const TestResults& r, const TestChoice&) {
  ShowTotals(r.atipSamples, &ScanSample::count1, r.atipSamples, &ScanSample::count2);
}

QString GroovePage::ProgressTitle() const {
  return "Dorvex2 - Scanning ATIP/ADIP (";
}

QString GroovePage::TestName() const {
  return "The ATIP/ADIP scan";
}

FileResult GroovePage::WriteData(SaveType type, const std::filesystem::path& file) const {
  const auto results = frame_.control->Results(Id());
  if (!results) return TestPage::WriteData(type, file);
  return SaveAtipCsv(*results, file);
}

}  // namespace dorvex::ui
