/*
 * Shapes the error-rate scan page out of the shared ScanPage. Two constant tables give the page
 * its look and the settings it keeps, and the constructor hands them to ScanPage together with the
 * disc-size detector. The overrides add the PI and PO sum boxes and the spike box to the stored
 * and checked choices, and take the row labels from the disc. After a test they judge the results,
 * show the verdict and may take the drive's spike out. Whenever a highest value leaves a chart,
 * the inherited summary_ is rebuilt so the figures match the charts. Saving and the report read
 * the results and the shown choice from the frame's test control.
 */
#include "ui/main/pages/error_rate_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "engines/range/disc_size.h"
#include "engines/results/summary.h"
#include "engines/results/verdict.h"
#include "ui/charts/chart_menus.h"
#include "ui/charts/chart_view.h"
#include "ui/main/range_group.h"

namespace dorvex::ui {

namespace {

// ScanPage reads this page's look from these fields. The two saved-scan kinds tie saved CD and DVD
// error-rate scans to this page.
const ScanPageLook kErrorRateLook{"BLER",
                                  "tabBLER",
                                  "chBLER1",
                                  "chBLER2",
                                  "C10",
                                  "C20",
                                  "Current",
                                  "Maximum",
                                  true,
                                  SavedScanKind::kCdErrorRate,
                                  SavedScanKind::kDvdErrorRate};

// These are the WindowSettings members where ScanPage keeps this page's speeds, colours, error
// threshold and realtime box. The closing 0 and 1 match the chart numbers that the window's
// OverlayFile gives to the error-rate page.
const ScanChoiceKeys kErrorRateKeys{&WindowSettings::blerSpeedCd,
                                    &WindowSettings::blerSpeedDvd,
                                    &WindowSettings::bler1Color,
                                    &WindowSettings::bler2Color,
                                    &WindowSettings::blerErrorColor,
                                    &WindowSettings::blerErrorValue,
                                    &WindowSettings::blerRealtime,
                                    0,
                                    1};

}  // namespace

ErrorRatePage::ErrorRatePage(PageFrame& frame, QObject* parent)
    : ScanPage(Page::kErrorRate, kErrorRateLook, kErrorRateKeys, BuildErrorRateSettings(),
               &DetectDiscSize, frame, parent) {
  // The upper chart's "Delete the highest value" entry. DeleteHighest refreshes the figures after
  // each removal.
  connect(MenuOf(true)->deleteHighest, &QAction::triggered, this, [this] {
    DeleteHighest(true);
    // Combined charts show both series: the highest of each goes.
    if (!Lower()->isVisibleTo(Lower()->parentWidget())) DeleteHighest(false);
    KeepCombined();
  });
  // The lower chart's entry only touches the lower series, even when the charts are combined.
  connect(MenuOf(false)->deleteHighest, &QAction::triggered, this, [this] {
    DeleteHighest(false);
    KeepCombined();
  });
  // The warning comes only when the box is being ticked, never when it is cleared. It is held back
  // while the frame reports that it is starting.
  connect(settings_.realtime, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked && !frame_.starting()) {
      frame_.tell(UserDialogs::Icon::kWarning,
                  "It will reduce the precision of your scan seriously. \n\nIt is recommended "
                  "to uncheck this option.");
    }
  });
}

// The disc's two labels name both the figure rows and the chart titles, so the rows and charts
// always agree for the disc shown.
void ErrorRatePage::ShowDisc(const DiscSetup& disc) {
  ScanPage::ShowDisc(disc);
  const QString l1 = QString::fromStdString(disc.label1);
  const QString l2 = QString::fromStdString(disc.label2);
  labels_.row1->setText(l1);
  labels_.row2->setText(l2);
  Upper()->SetTitle(l1);
  Lower()->SetTitle(l2);
}

// The sums come back as the text that was stored. A bad entry therefore survives until a test
// reads the choices and refuses it.
void ErrorRatePage::LoadChoices() {
  ScanPage::LoadChoices();
  settings_.piSum->setText(QString::fromStdString(Stored().piSum));
  settings_.poSum->setText(QString::fromStdString(Stored().poSum));
  settings_.removeSpike->setChecked(Stored().blerRemoveSingular);
}

// The sums are stored as typed, not parsed. Checking them is left to ReadOwnChoices.
void ErrorRatePage::StoreChoices() {
  ScanPage::StoreChoices();
  Stored().piSum = settings_.piSum->text().toStdString();
  Stored().poSum = settings_.poSum->text().toStdString();
  Stored().blerRemoveSingular = settings_.removeSpike->isChecked();
}

// Both boxes must parse before the request is touched. The first refusal is returned, so a bad PI
// box hides a bad PO box. The PO box supplies the request's pifSum.
std::optional<std::string> ErrorRatePage::ReadOwnChoices(TestRequest& r) {
  const auto pi = ReadSumBox(settings_.piSum->text().toStdString());
  if (!pi) return pi.refusal;
  const auto pif = ReadSumBox(settings_.poSum->text().toStdString());
  if (!pif) return pif.refusal;
  r.piSum = *pi.value;
  r.pifSum = *pif.value;
  return std::nullopt;
}

// The rows are set again from the disc passed at launch, which may differ from the one last shown.
void ErrorRatePage::Launching(const TestChoice& choice, const DiscSetup& disc) {
  ScanPage::Launching(choice, disc);
  labels_.row1->setText(QString::fromStdString(disc.label1));
  labels_.row2->setText(QString::fromStdString(disc.label2));
}

// The layout's second field is true only when both sums are equal, e.g. 8 and 8. With 8 and 1 it
// is false.
ScanSummary ErrorRatePage::SummaryOf(const TestResults& results, const TestChoice& c) const {
  return SummarizeErrorRate(results, {c.dvd, c.request.piSum == c.request.pifSum});
}

void ErrorRatePage::Ended(const TestResults& results, const TestChoice& choice, bool wholeRange,
                          bool recovered) {
  ShowVerdict(results, choice, wholeRange);
  // A recovered scan is only judged: its charts are left as recovered, even with the spike box
  // ticked.
  if (!recovered && settings_.removeSpike->isChecked()) RemoveSpike(results, choice);
}

// The scan against the standard limits: the verdict below the figures (each limit's line in
// its tip) and the limits as lines on the charts where the sums match them.
void ErrorRatePage::ShowVerdict(const TestResults& r, const TestChoice& c, bool wholeRange) {
  // The verdict uses the sums of the test's own choice, not the boxes' current text.
  const Verdict verdict = JudgeErrorRate(r, {c.dvd, c.request.piSum == c.request.pifSum},
                                         c.request.piSum, c.request.pifSum);
  // A partial scan judged anything but Fail gets the suffix; a Fail keeps the plain text.
  QString text = QString("Verdict: ") + VerdictName(verdict.kind);
  // Part of a disc can show a fault, never that the whole is good.
  if (!wholeRange && verdict.kind != VerdictKind::kFail) text += " (of the part scanned)";
  QLabel* label = labels_.verdict;
  label->setText(text);
  // A palette colour, not a style sheet: restyling a label costs tens of milliseconds just
  // when the test has ended and the user waits for its results.
  const QColor colour = verdict.kind == VerdictKind::kPass   ? QColor(0, 100, 0)
                        : verdict.kind == VerdictKind::kFail ? QColor(200, 0, 0)
                                                             : QColor(80, 80, 80);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  QStringList lines;
  // The tip lists each line of the verdict, one per row.
  for (const std::string& line : VerdictLines(verdict)) lines << QString::fromStdString(line);
  label->setToolTip(lines.join('\n'));
  // The first check's limit on the upper chart, the second's on the lower one.
  const auto limitOf = [&verdict](size_t check) {
    // A missing check, or one that is not comparable, gives 0 as that chart's limit. A verdict
    // with a single check therefore hands 0 to the lower chart.
    const bool shown = check < verdict.checks.size() && verdict.checks[check].comparable;
    return shown ? verdict.checks[check].limit : 0;
  };
  Upper()->SetLimit(limitOf(0));
  Lower()->SetLimit(limitOf(1));
}

void ErrorRatePage::RemoveSpike(const TestResults& results, const TestChoice& c) {
  // Without a summary there is nothing to compare, so the charts stay as they are.
  if (!summary_) return;
  const LeftOut spike = FindSpike(summary_->first, summary_->second);
  if (spike.Empty()) return;
  // As the menu's "Delete the highest value" on both charts: the figures follow.
  Upper()->RemoveHighest();
  Lower()->RemoveHighest();
  // The summary is rebuilt from the full results with the spike left out, so the figures match the
  // trimmed charts.
  summary_ = SummarizeErrorRate(results, {c.dvd, c.request.piSum == c.request.pifSum}, spike);
  ShowSummary();
  KeepCombined();
}

void ErrorRatePage::DeleteHighest(bool upper) {
  // When the chart had nothing to remove, the figures stay unchanged.
  if (!ChartOf(upper)->RemoveHighest()) return;
  // While a scan runs the labels show its live figures, which follow the test.
  const auto results = frame_.control->Results(Id());
  // Without results or a summary, the chart has changed but the figures stay as they were.
  if (!summary_ || !results) return;
  // The summary is rebuilt from the complete results, with a left-out set derived from the current
  // summary and this chart's side.
  summary_ = SummarizeErrorRate(*results, ShownLayout(), LeftOutWithHighest(*summary_, upper));
  ShowSummary();
}

QString ErrorRatePage::ProgressTitle() const {
  return "Dorvex2 - Scanning BLER (";
}

QString ErrorRatePage::TestName() const {
  return "The error-rate scan";
}

// The layout comes from the choice of the shown results, not from the boxes now.
ErrorRateLayout ErrorRatePage::ShownLayout() const {
  const TestChoice& c = frame_.control->ShownChoice(Id());
  return {c.dvd, c.request.piSum == c.request.pifSum};
}

std::vector<std::filesystem::path> ErrorRatePage::FilesOf(SaveType type,
                                                          const std::filesystem::path& file) const {
  // A DVD scan with separate sums writes two CSV files.
  if (type == SaveType::kCsv) return ErrorRateCsvFiles(ShownLayout(), file);
  // Every other type writes the one file asked for.
  return {file};
}

FileResult ErrorRatePage::WriteData(SaveType type, const std::filesystem::path& file) const {
  const auto results = frame_.control->Results(Id());
  // Without results, the base page's writer handles the save.
  if (!results) return TestPage::WriteData(type, file);
  const ErrorRateLayout layout = ShownLayout();
  if (type == SaveType::kCsv) return SaveErrorRateCsv(*results, layout, file);
  // The settings as the controls show them now.
  const RangeBoxes boxes = settings_.range->Boxes();
  const RawSettings settings{settings_.speed->currentText().toStdString(),
                             settings_.piSum->text().toStdString(),
                             settings_.poSum->text().toStdString(), boxes.lbaStart, boxes.lbaEnd};
  const TestChoice& c = frame_.control->ShownChoice(Id());
  // The verdict uses the test's sums, while RawSettings carries the boxes' text. The two differ
  // when the boxes were edited after the test.
  const Verdict verdict = JudgeErrorRate(*results, layout, c.request.piSum, c.request.pifSum);
  return SaveErrorRateRaw(*results, layout, settings, file, &verdict);
}

void ErrorRatePage::AddReportFacts(ReportFacts& f) const {
  ScanPage::AddReportFacts(f);
  f.piSum = settings_.piSum->text().toStdString();
  f.poSum = settings_.poSum->text().toStdString();
  // The sums always come from the boxes; a verdict is added only while results exist.
  if (const auto results = frame_.control->Results(Id())) {
    const TestChoice& c = frame_.control->ShownChoice(Id());
    f.verdict =
        VerdictLines(JudgeErrorRate(*results, ShownLayout(), c.request.piSum, c.request.pifSum));
  }
}

}  // namespace dorvex::ui
