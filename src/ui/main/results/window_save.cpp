// "Save test result": the report image or the data files of the last test, written through the
// core's writers so the window's files equal the command line's. Every file goes to a
// temporary name first, so a failed save leaves what was there before and says why.
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>

#include "drive/identify/disc_kind.h"
#include "engines/results/atip_csv.h"
#include "engines/results/result_files.h"
#include "engines/results/verdict.h"
#include "ui/main/chart_view.h"
#include "ui/main/main_window.h"
#include "ui/main/range_group.h"
#include "ui/main/results/report_header.h"
#include "ui/main/results/report_image.h"
#include "ui/main/results/save_types.h"

namespace dorvex::ui {

namespace {

std::string Text(const QLabel* label) {
  return label->text().toStdString();
}

QString ShownName(const std::filesystem::path& file) {
  return QString::fromStdString(file.string());
}

}  // namespace

ErrorRateLayout MainWindow::ShownLayout() const {
  const TestChoice& c = control_->ShownChoice(0);
  return {c.dvd, c.request.piSum == c.request.pifSum};
}

void MainWindow::SaveResult() {
  const int page = lastTestPage_;
  const std::vector<SaveType> types = SaveTypesOf(page);
  if (types.empty() || control_->Running()) return;
  QStringList filters;
  for (SaveType type : types) filters << QString::fromStdString(SaveTypeFilter(type));
  const auto choice = options_.dialogs.pickSaveFile(filters);
  if (!choice || choice->file.isEmpty()) return;
  const SaveType type = types[static_cast<size_t>(
      std::clamp<int>(choice->filter, 0, static_cast<int>(types.size()) - 1))];
  const std::filesystem::path file =
      WithTypeSuffix(std::filesystem::path(choice->file.toStdString()), type);

  // Every file the save writes (a DVD scan with separate sums writes two) is asked about.
  const std::vector<std::filesystem::path> files = type == SaveType::kCsv && page == 0
                                                       ? ErrorRateCsvFiles(ShownLayout(), file)
                                                       : std::vector<std::filesystem::path>{file};
  QStringList existing;
  for (const auto& f : files) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(f, ignored))) {
      existing << ShownName(f);
    }
  }
  if (!existing.isEmpty() &&
      !options_.dialogs.ask(existing.join("\n") +
                            (existing.size() == 1
                                 ? "\nalready exists.\n\nDo you want to replace it?"
                                 : "\nalready exist.\n\nDo you want to replace "
                                   "them?"))) {
    return;
  }
  const FileResult saved = WriteResult(page, type, file);
  if (!saved.ok) {
    QString text = QString::fromStdString(saved.message);
    if (text.startsWith("Unable to create file !")) {
      text +=
          "\n\nNothing was changed. Choose another folder, or make room on the disk, and "
          "save again.";
    }
    Tell(UserDialogs::Icon::kError, text);
    ShowStatus("Not saved.");
    return;
  }
  ShowStatus("Saved " + ShownName(file.filename()));
}

FileResult MainWindow::WriteResult(int page, SaveType type, const std::filesystem::path& file) {
  if (IsImageType(type)) {
    QString error;
    const auto bytes = EncodeReport(ReportImage(page), type, error);
    if (!bytes) {
      return {false, "Unable to create file ! " + file.string() + ": " + error.toStdString()};
    }
    return WriteFileAtomically(file, bytes->toStdString());
  }
  const auto results = control_->Results(page);
  if (!results) return {false, "There are no results of this test to save."};
  if (page == 1) return SaveAtipCsv(*results, file);
  const ErrorRateLayout layout = ShownLayout();
  if (type == SaveType::kCsv) return SaveErrorRateCsv(*results, layout, file);
  // The settings as the controls show them now.
  const RangeBoxes boxes = settingsPanes_.range0->Boxes();
  const RawSettings settings{settingsPanes_.speed0->currentText().toStdString(),
                             settingsPanes_.piSum0->text().toStdString(),
                             settingsPanes_.poSum0->text().toStdString(), boxes.lbaStart,
                             boxes.lbaEnd};
  const TestChoice& c = control_->ShownChoice(0);
  const Verdict verdict = JudgeErrorRate(*results, layout, c.request.piSum, c.request.pifSum);
  return SaveErrorRateRaw(*results, layout, settings, file, &verdict);
}

std::vector<std::string> MainWindow::ReportLines(int page) {
  ReportFacts f;
  f.model = drives_->currentText().toStdString();
  // The disc as the disc watcher last saw it (the drive is not asked here: a save never waits
  // for it); a disc taken out shows as none.
  const DiscSetup disc = discSetUp_ ? disc_ : NoDiscSetup();
  f.disc = ReportDiscLine(DiscKindName(disc.kind), disc.description);
  f.dvd = disc.isDvd;
  f.speed =
      (page == 0 ? settingsPanes_.speed0 : settingsPanes_.speed1)->currentText().toStdString();
  if (page == 0 || page == 1) {
    const RangeBoxes boxes = (page == 0 ? settingsPanes_.range0 : settingsPanes_.range1)->Boxes();
    f.start = boxes.start;
    f.lbaStart = boxes.lbaStart;
    const ScanStatusLabels& l = statusPanes_.scan[page];
    f.position = Text(l.position);
    f.piSum = settingsPanes_.piSum0->text().toStdString();
    f.poSum = settingsPanes_.poSum0->text().toStdString();
    f.rows = {SummaryTexts{Text(l.row1), Text(l.cur1), Text(l.avg1), Text(l.tot1)},
              SummaryTexts{Text(l.row2), Text(l.cur2), Text(l.avg2), Text(l.tot2)}};
    const auto results = control_->Results(page);
    if (results) f.samplingCount = results->samplingCount.load();
    if (page == 0 && results) {
      const TestChoice& c = control_->ShownChoice(0);
      const Verdict verdict =
          JudgeErrorRate(*results, ShownLayout(), c.request.piSum, c.request.pifSum);
      f.verdict = VerdictLines(verdict);
    }
  }
  return ReportHeaderLines(page, f);
}

std::vector<ReportChart> MainWindow::ReportCharts(int page) {
  // A page not shown has no up-to-date layout: it is laid out as the shown one is.
  QWidget* shown = functions_->currentWidget();
  QWidget* target = functions_->widget(page);
  if (target != shown && target != nullptr && shown != nullptr) {
    target->setGeometry(shown->geometry());
    if (target->layout() != nullptr) target->layout()->activate();
  }
  std::vector<ReportChart> charts;
  if (page == 2) {
    charts.push_back({charts_[4]->Plot(), charts_[4]->size()});
    return charts;
  }
  ChartView* upper = charts_[page * 2];
  ChartView* lower = charts_[page * 2 + 1];
  charts.push_back({upper->Plot(), upper->size()});
  // Combined charts show both series in the upper chart alone.
  if (!lower->isHidden()) charts.push_back({lower->Plot(), lower->size()});
  return charts;
}

QImage MainWindow::ReportImage(int page) {
  ReportContent content;
  content.caption = idleTitle_;
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  content.date = locale.toString(now.date(), QLocale::ShortFormat) + " " +
                 locale.toString(now.time(), QLocale::LongFormat);
  for (const std::string& line : ReportLines(page)) {
    content.lines.push_back(QString::fromStdString(line));
  }
  content.charts = ReportCharts(page);
  return ComposeReport(content);
}

}  // namespace dorvex::ui
