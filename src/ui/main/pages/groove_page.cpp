/*
 * Shapes the ATIP/ADIP scan page out of ScanPage, with its own look, its own settings keys and the
 * raw-size detector for the size button. Its one extra choice writes the disc before scanning, and
 * that choice is offered only while the shown disc is writable. Summaries depend only on whether
 * the disc is a DVD, and saving writes the ATIP CSV whenever results exist.
 */
#include "ui/main/pages/groove_page.h"

#include <QCheckBox>
#include <QLabel>

#include "engines/range/disc_raw_size.h"
#include "engines/results/atip_csv.h"
#include "engines/results/summary.h"
#include "ui/charts/chart_view.h"

namespace dorvex::ui {

namespace {

// Unlike the error-rate table, the boolean field is false, and the saved-scan kinds are the CD and
// DVD groove scans.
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

// The closing 2 and 3 match the chart numbers that the window's OverlayFile gives to the ATIP/ADIP
// page.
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
  // A closed or full disc cannot be written first: the scan reads its groove as it is. The box
  // keeps the user's choice for the next disc that can be.
  settings_.write->setEnabled(disc.writable);
  settings_.write->setToolTip(disc.writable ? QString()
                                            : "The disc is closed or full: it is not written.");
}

void GroovePage::LoadChoices() {
  ScanPage::LoadChoices();
  // The stored choice is restored even for an unwritable disc; ShowDisc's enabling decides whether
  // it applies.
  settings_.write->setChecked(Stored().atipWrite);
}

void GroovePage::StoreChoices() {
  ScanPage::StoreChoices();
  Stored().atipWrite = settings_.write->isChecked();
}

std::optional<std::string> GroovePage::ReadOwnChoices(TestRequest& request) {
  // A disabled box gives false even when checked. For example, a checked box with a full disc asks
  // for no write.
  request.writeFirst = settings_.write->isEnabled() && settings_.write->isChecked();
  return std::nullopt;
}

void GroovePage::Launching(const TestChoice& choice, const DiscSetup& disc) {
  ScanPage::Launching(choice, disc);
  // The first row reads ADER for a DVD and ATER for a CD.
  labels_.row1->setText(disc.isDvd ? "ADER" : "ATER");
  labels_.row2->setText("Cont.");
}

ScanSummary GroovePage::SummaryOf(const TestResults& results, const TestChoice& choice) const {
  return SummarizeGroove(results, choice.dvd);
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
  // The save type is ignored: with results, every type writes the ATIP CSV.
  return SaveAtipCsv(*results, file);
}

}  // namespace dorvex::ui
