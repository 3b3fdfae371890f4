// "Save test result": the report image or the data files of the last test, written through the
// core's writers so the window's files equal the command line's. Every file goes to a
// temporary name first, so a failed save leaves what was there before and says why.
#include <QComboBox>
#include <QDateTime>
#include <QLayout>
#include <QLocale>
#include <QTabWidget>

#include "drive/identify/disc_kind.h"
#include "engines/results/result_files.h"
#include "ui/main/main_window.h"
#include "ui/main/results/report_header.h"
#include "ui/main/results/report_image.h"
#include "ui/main/results/save_types.h"

namespace dorvex::ui {

namespace {

QString ShownName(const std::filesystem::path& file) {
  return QString::fromStdString(file.string());
}

}  // namespace

void MainWindow::SaveResult() {
  if (!lastTestPage_ || control_->Running()) return;
  const Page page = *lastTestPage_;
  const std::vector<SaveType> types = SaveTypesOf(page);
  QStringList filters;
  for (SaveType type : types) filters << QString::fromStdString(SaveTypeFilter(type));
  const auto choice = options_.dialogs.pickSaveFile(filters);
  if (!choice || choice->file.isEmpty()) return;
  const SaveType type = types[static_cast<size_t>(
      std::clamp<int>(choice->filter, 0, static_cast<int>(types.size()) - 1))];
  const std::filesystem::path file =
      WithTypeSuffix(std::filesystem::path(choice->file.toStdString()), type);

  // Every file the save writes (a DVD scan with separate sums writes two) is asked about.
  const std::vector<std::filesystem::path> files = PageAt(page).FilesOf(type, file);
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

FileResult MainWindow::WriteResult(Page page, SaveType type, const std::filesystem::path& file) {
  if (IsImageType(type)) {
    QString error;
    const auto bytes = EncodeReport(ReportImage(page), type, error);
    if (!bytes) {
      return {false, "Unable to create file ! " + file.string() + ": " + error.toStdString()};
    }
    return WriteFileAtomically(file, bytes->toStdString());
  }
  return PageAt(page).WriteData(type, file);
}

std::vector<std::string> MainWindow::ReportLines(Page page) {
  ReportFacts f;
  f.model = drives_->currentText().toStdString();
  // The disc as the disc watcher last saw it (the drive is not asked here: a save never waits
  // for it); a disc taken out shows as none.
  const DiscSetup disc = discSetUp_ ? disc_ : NoDiscSetup();
  f.disc = ReportDiscLine(DiscKindName(disc.kind), disc.description);
  f.dvd = disc.isDvd;
  PageAt(page).AddReportFacts(f);
  return ReportHeaderLines(page, f);
}

std::vector<std::string> MainWindow::ReportLines(int number) {
  const auto page = PageOfNumber(number);
  return page ? ReportLines(*page) : std::vector<std::string>{};
}

std::vector<ReportChart> MainWindow::ReportCharts(Page page) {
  // A page not shown has no up-to-date layout: it is laid out as the shown one is.
  QWidget* shown = functions_->currentWidget();
  QWidget* target = PageAt(page).ChartTab();
  if (target != shown && shown != nullptr) {
    target->setGeometry(shown->geometry());
    if (target->layout() != nullptr) target->layout()->activate();
  }
  return PageAt(page).ReportCharts();
}

QImage MainWindow::ReportImage(Page page) {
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

QImage MainWindow::ReportImage(int number) {
  const auto page = PageOfNumber(number);
  return page ? ReportImage(*page) : QImage();
}

}  // namespace dorvex::ui
