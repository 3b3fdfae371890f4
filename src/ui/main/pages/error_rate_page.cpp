#include "ui/main/pages/error_rate_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <cmath>

#include "engines/range/disc_size.h"
#include "engines/results/verdict.h"
#include "system/text.h"
#include "ui/charts/chart_menus.h"
#include "ui/charts/chart_view.h"
#include "ui/main/range_group.h"

namespace dorvex::ui {

namespace {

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
  connect(MenuOf(true)->deleteHighest, &QAction::triggered, this, [this] {
    DeleteHighest(true);
    // Combined charts show both series: the highest of each goes.
    if (!Lower()->isVisibleTo(Lower()->parentWidget())) DeleteHighest(false);
    KeepCombined();
  });
  connect(MenuOf(false)->deleteHighest, &QAction::triggered, this, [this] {
    DeleteHighest(false);
    KeepCombined();
  });
  connect(settings_.realtime, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked && !frame_.starting()) {
      frame_.tell(UserDialogs::Icon::kWarning,
                  "It will reduce the precision of your scan seriously. \n\nIt is recommended "
                  "to uncheck this option.");
    }
  });
}

void ErrorRatePage::ShowDisc(const DiscSetup& disc) {
  ScanPage::ShowDisc(disc);
  const QString l1 = QString::fromStdString(disc.label1);
  const QString l2 = QString::fromStdString(disc.label2);
  labels_.row1->setText(l1);
  labels_.row2->setText(l2);
  Upper()->SetTitle(l1);
  Lower()->SetTitle(l2);
}

void ErrorRatePage::LoadChoices() {
  ScanPage::LoadChoices();
  settings_.piSum->setText(QString::fromStdString(Stored().piSum));
  settings_.poSum->setText(QString::fromStdString(Stored().poSum));
  settings_.removeSpike->setChecked(Stored().blerRemoveSingular);
}

void ErrorRatePage::StoreChoices() {
  ScanPage::StoreChoices();
  Stored().piSum = settings_.piSum->text().toStdString();
  Stored().poSum = settings_.poSum->text().toStdString();
  Stored().blerRemoveSingular = settings_.removeSpike->isChecked();
}

std::optional<std::string> ErrorRatePage::ReadOwnChoices(TestRequest& r) {
  const auto pi = ReadSumBox(settings_.piSum->text().toStdString());
  if (!pi) return pi.refusal;
  const auto pif = ReadSumBox(settings_.poSum->text().toStdString());
  if (!pif) return pif.refusal;
  r.piSum = *pi.value;
  r.pifSum = *pif.value;
  return std::nullopt;
}

void ErrorRatePage::Launching(const TestChoice& choice, const DiscSetup& disc) {
  ScanPage::Launching(choice, disc);
  labels_.row1->setText(QString::fromStdString(disc.label1));
  labels_.row2->setText(QString::fromStdString(disc.label2));
}

void ErrorRatePage::ShowMaxima(const TestResults& r, const TestChoice& choice) {
  int32_t max1 = 0, max2 = 0;
  const auto take = [](int32_t& max, int32_t value) {
    if (value != kUnreadableCount && value > max) max = value;
  };
  const bool separate = choice.dvd && choice.request.piSum != choice.request.pifSum;
  if (!separate) {
    for (const ScanSample& s : choice.dvd ? r.dvdSamples : r.cdSamples) {
      take(max1, s.count1);
      take(max2, s.count2);
    }
  } else {
    for (const ScanSample& s : r.piSamples) take(max1, s.count1);
    for (const ScanSample& s : r.pifSamples) take(max2, s.count1);
  }
  labels_.cur1->setText(QString::number(max1));
  labels_.cur2->setText(QString::number(max2));
}

void ErrorRatePage::Ended(const TestResults& results, const TestChoice& choice, bool wholeRange) {
  ShowVerdict(results, choice, wholeRange);
  if (settings_.removeSpike->isChecked()) RemoveSpike();
}

void ErrorRatePage::ShowRecoveredTotals(const TestResults& r, const TestChoice& choice) {
  const bool separate = choice.dvd && choice.request.piSum != choice.request.pifSum;
  const auto& both = choice.dvd ? r.dvdSamples : r.cdSamples;
  ShowTotals(separate ? r.piSamples : both, &ScanSample::count1, separate ? r.pifSamples : both,
             separate ? &ScanSample::count1 : &ScanSample::count2);
  ShowVerdict(r, choice, false);
}

// The scan against the standard limits: the verdict below the figures (each limit's line in
// its tip) and the limits as lines on the charts where the sums match them.
void ErrorRatePage::ShowVerdict(const TestResults& r, const TestChoice& c, bool wholeRange) {
  const Verdict verdict = JudgeErrorRate(r, {c.dvd, c.request.piSum == c.request.pifSum},
                                         c.request.piSum, c.request.pifSum);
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
  for (const std::string& line : VerdictLines(verdict)) lines << QString::fromStdString(line);
  label->setToolTip(lines.join('\n'));
  // The first check's limit on the upper chart, the second's on the lower one.
  const auto limitOf = [&verdict](size_t check) {
    const bool shown = check < verdict.checks.size() && verdict.checks[check].comparable;
    return shown ? verdict.checks[check].limit : 0;
  };
  Upper()->SetLimit(limitOf(0));
  Lower()->SetLimit(limitOf(1));
}

void ErrorRatePage::RemoveSpike() {
  // The drive's error counter reports one equal spike in both counts at once.
  const double m1 = Upper()->MaxValue();
  const double m2 = Lower()->MaxValue();
  if (m1 == m2 && m1 > 180) {
    // As the menu's "Delete the highest value": the maximum, total and average follow.
    DeleteHighest(true);
    DeleteHighest(false);
    KeepCombined();
  }
}

void ErrorRatePage::DeleteHighest(bool upper) {
  ChartView* view = ChartOf(upper);
  const int before = view->PointCount();
  const auto removed = view->RemoveHighest();
  if (!removed) return;
  QLabel* cur = upper ? labels_.cur1 : labels_.cur2;
  QLabel* tot = upper ? labels_.tot1 : labels_.tot2;
  QLabel* avg = upper ? labels_.avg1 : labels_.avg2;
  const auto m = static_cast<int64_t>(std::trunc(*removed));
  const int64_t total = tot->text().toLongLong() - m;
  cur->setText(QString::number(static_cast<int64_t>(std::trunc(view->MaxValue()))));
  tot->setText(QString::number(total));
  avg->setText(QString::fromStdString(FormatAverage(static_cast<double>(total) / before)));
}

QString ErrorRatePage::ProgressTitle() const {
  return "Dorvex2 - Scanning BLER (";
}

QString ErrorRatePage::TestName() const {
  return "The error-rate scan";
}

ErrorRateLayout ErrorRatePage::ShownLayout() const {
  const TestChoice& c = frame_.control->ShownChoice(Id());
  return {c.dvd, c.request.piSum == c.request.pifSum};
}

std::vector<std::filesystem::path> ErrorRatePage::FilesOf(SaveType type,
                                                          const std::filesystem::path& file) const {
  // A DVD scan with separate sums writes two CSV files.
  if (type == SaveType::kCsv) return ErrorRateCsvFiles(ShownLayout(), file);
  return {file};
}

FileResult ErrorRatePage::WriteData(SaveType type, const std::filesystem::path& file) const {
  const auto results = frame_.control->Results(Id());
  if (!results) return TestPage::WriteData(type, file);
  const ErrorRateLayout layout = ShownLayout();
  if (type == SaveType::kCsv) return SaveErrorRateCsv(*results, layout, file);
  // The settings as the controls show them now.
  const RangeBoxes boxes = settings_.range->Boxes();
  const RawSettings settings{settings_.speed->currentText().toStdString(),
                             settings_.piSum->text().toStdString(),
                             settings_.poSum->text().toStdString(), boxes.lbaStart, boxes.lbaEnd};
  const TestChoice& c = frame_.control->ShownChoice(Id());
  const Verdict verdict = JudgeErrorRate(*results, layout, c.request.piSum, c.request.pifSum);
  return SaveErrorRateRaw(*results, layout, settings, file, &verdict);
}

void ErrorRatePage::AddReportFacts(ReportFacts& f) const {
  ScanPage::AddReportFacts(f);
  f.piSum = settings_.piSum->text().toStdString();
  f.poSum = settings_.poSum->text().toStdString();
  if (const auto results = frame_.control->Results(Id())) {
    const TestChoice& c = frame_.control->ShownChoice(Id());
    f.verdict =
        VerdictLines(JudgeErrorRate(*results, ShownLayout(), c.request.piSum, c.request.pifSum));
  }
}

}  // namespace dorvex::ui
