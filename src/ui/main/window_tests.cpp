// Starting and stopping tests from the window: the page's choices are read and checked before
// anything changes, so a refused start leaves the window and the last results as they were.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "drive/identify/disc_kind.h"
#include "drive/identify/identify.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/disc_size.h"
#include "engines/results/verdict.h"
#include "system/text.h"
#include "ui/main/chart_view.h"
#include "ui/main/main_window.h"
#include "ui/main/range_group.h"
#include "ui/main/write_confirmation.h"

namespace dorvex::ui {

void MainWindow::ConnectControls() {
  connect(drives_, &QComboBox::currentIndexChanged, this, &MainWindow::DriveChanged);
  connect(settingsPanes_.speed0, &QComboBox::currentIndexChanged, this,
          [this] { SpeedChanged(0); });
  connect(settingsPanes_.speed1, &QComboBox::currentIndexChanged, this,
          [this] { SpeedChanged(1); });
  connect(settingsPanes_.range0->SizeButton(), &QPushButton::clicked, this,
          [this] { CheckDiscSize(0); });
  connect(settingsPanes_.range1->SizeButton(), &QPushButton::clicked, this,
          [this] { CheckDiscSize(1); });
  connect(settingsPanes_.rtChart0, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked && !starting_) {
      Tell(UserDialogs::Icon::kWarning,
           "It will reduce the precision of your scan seriously. \n\nIt is recommended to "
           "uncheck this option.");
    }
  });
  const std::pair<QPushButton*, PerfTestKind> perfButtons[] = {
      {settingsPanes_.txRate, PerfTestKind::kTransferRate},
      {settingsPanes_.fullSeek, PerfTestKind::kFullStroke},
      {settingsPanes_.oneThirdSeek, PerfTestKind::kOneThird},
      {settingsPanes_.randomSeek, PerfTestKind::kRandom},
      {settingsPanes_.ltlSeek, PerfTestKind::kLayerJump},
      {settingsPanes_.seekTest, PerfTestKind::kAllSeeks}};
  for (const auto& [button, kind] : perfButtons) {
    connect(button, &QPushButton::clicked, this, [this, kind = kind] { StartTest(kind); });
  }
}

std::optional<std::string> MainWindow::ReadChoice(int page, PerfTestKind perfKind, TestChoice& c) {
  c.page = page;
  c.dvd = disc_.isDvd;
  TestRequest& r = c.request;
  r.kind = page == 0   ? TestKind::kErrorRate
           : page == 1 ? TestKind::kGroove
                       : TestKind::kPerformance;
  RangeGroup* group = page == 0 ? settingsPanes_.range0 : settingsPanes_.range1;
  bool blank = false;
  if (page == 2) {
    // A blank disc is measured by writing it, over the range of the ATER/ADER page.
    blank = disc_.blank;
    group = blank ? settingsPanes_.range1 : settingsPanes_.range0;
  }
  const RangeBoxes boxes = group->Boxes();
  const auto range = ReadRangeBoxes(boxes);
  if (!range) return range.refusal;
  if (page == 0) {
    const auto pi = ReadSumBox(settingsPanes_.piSum0->text().toStdString());
    if (!pi) return pi.refusal;
    const auto pif = ReadSumBox(settingsPanes_.poSum0->text().toStdString());
    if (!pif) return pif.refusal;
    r.piSum = *pi.value;
    r.pifSum = *pif.value;
  }
  if (boxes.mode != RangeMode::kAutoDetect) {
    // The boxes of the other form show the same range.
    const RangeBoxes agreed = AgreeingBoxes(boxes, *range.value);
    group->SetBoxes(agreed);
    if (range.value->start >= range.value->end) return std::string(kRangeRefused);
    r.range = ScanRange{range.value->start, range.value->end, agreed.lbaStart, agreed.lbaEnd};
  }
  if (page < 2) {
    QComboBox* speed = page == 0 ? settingsPanes_.speed0 : settingsPanes_.speed1;
    const std::string text = speed->currentText().toStdString();
    r.speed = ScanSpeedChoice{SpeedOfEntry(text), text};
    c.colours = ColoursOf(page);
    c.realtimeChart = (page == 0 ? settingsPanes_.rtChart0 : settingsPanes_.rtChart1)->isChecked();
    r.writeFirst = page == 1 && settingsPanes_.write1->isChecked();
  } else {
    r.perfKind = perfKind;
    r.writeTest = blank || settingsPanes_.write2->isChecked();
    r.simulation = settingsPanes_.testWrite->isChecked();
  }
  return std::nullopt;
}

void MainWindow::StartTest(PerfTestKind perfKind) {
  if (!device_ || control_->Running() || sizeCheckRunning_ || startPending_) return;
  if (!driveWork_->Idle()) {
    // The drive is answering the disc watcher: the start follows its answer.
    startPending_ = true;
    driveWork_->WhenIdle([this, perfKind] {
      if (!startPending_) return;  // the window is closing
      startPending_ = false;
      StartTest(perfKind);
      // The watcher's answer came while the start waited: a refused start keeps it running.
      if (!TestRunning() && !sizeCheckRunning_ && !checkDisc_.isActive()) checkDisc_.start();
    });
    return;
  }
  const int page = functions_->currentIndex();
  TestChoice choice;
  if (const auto refusal = ReadChoice(page, perfKind, choice)) {
    // Refused before anything changed: the window and the last results stay as they were.
    ShowStatus(QString::fromStdString(*refusal));
    if (*refusal != kRangeRefused)
      Tell(UserDialogs::Icon::kWarning, QString::fromStdString(*refusal));
    return;
  }
  bool recheck = false;
  // Declined: nothing has changed yet, and nothing does.
  if (!WriteConfirmed(choice.request, recheck)) return;
  if (!recheck) return LaunchTest(choice);
  // The user agreed to write the disc that was named, not one put in since: the drive is asked
  // again, off this thread, before anything is written.
  startPending_ = true;
  const DiscKind named = disc_.kind;
  driveWork_->Run<DiscKind>(
      *device_, [](const DriveJob& job) { return DetectDiscKind(job.dev, &job.stop); },
      [this, choice, named](DiscKind kind) {
        const bool wanted = startPending_;
        startPending_ = false;
        if (!wanted) return;
        if (kind != named) {
          Tell(UserDialogs::Icon::kWarning,
               "The disc in the drive changed while you were asked. Nothing was written: start "
               "the test again to write the new disc.");
          checkDisc_.start();
          return;
        }
        // The test starts once this answer has been delivered and the drive is free.
        driveWork_->WhenIdle([this, choice] { LaunchTest(choice); });
      });
}

void MainWindow::LaunchTest(const TestChoice& choice) {
  const int page = choice.page;
  // A blank disc is always written: the box shows it.
  if (page == 2 && choice.request.writeTest) settingsPanes_.write2->setChecked(true);
  DisableControls();
  if (page < 2) {
    const ScanStatusLabels& l = statusPanes_.scan[page];
    l.header->setText(page == 0 ? "Current" : "Cur.");
    if (page == 0) {
      l.row1->setText(QString::fromStdString(disc_.label1));
      l.row2->setText(QString::fromStdString(disc_.label2));
    } else {
      l.row1->setText(disc_.isDvd ? "ADER" : "ATER");
      l.row2->setText("Cont.");
    }
  }
  if (!control_->Start(*device_, choice)) {
    EnableControls();
    return;
  }
  // Measuring the disc first may wait up to a minute for the drive: Esc stops that wait too.
  if (!choice.request.range) QApplication::setOverrideCursor(Qt::BusyCursor);
  lastTestPage_ = page;
  testClock_.start();
}

bool MainWindow::WriteConfirmed(const TestRequest& request, bool& recheck) {
  recheck = false;
  if (!WritesDisc(request)) return true;
  // The disc as the window last described it, which the status bar shows.
  const DriveRecord* drive = device_->CurrentDrive();
  const QString driveName =
      drive != nullptr ? QString::fromStdString(drive->displayName) : drives_->currentText();
  const QString disc = QString::fromStdString(DiscKindName(disc_.kind) + " " + disc_.description);
  const auto question = WriteQuestion(request, driveName.simplified(), disc.simplified());
  if (!question) return true;
  // The disc watcher's commands wait while the question is open.
  checkDisc_.stop();
  const bool write = options_.dialogs.confirmWrite(*question);
  if (!write) checkDisc_.start();
  recheck = write;
  return write;
}

void MainWindow::TestBegins(int page) {
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  // The test runs: the page's last results give way to the new ones.
  if (page < 2) {
    for (ChartView* chart : {charts_[page * 2], charts_[page * 2 + 1]}) {
      chart->Clear();
      chart->SetLimit(0);
      chart->SetPositionLabels(control_->Choice().dvd);
    }
    if (charts_[page * 2]->ShowsOther()) charts_[page * 2]->ShowAlso(charts_[page * 2 + 1]);
    // A saved scan stays over a new scan of the same kind of disc, to compare as it runs.
    KeepOverlayFor(page, control_->Choice().dvd);
    ResetScanLabels(statusPanes_.scan[page]);
  } else {
    const PerfTestKind kind = control_->Choice().request.perfKind;
    // Seek tests alone keep the last transfer-rate curve.
    if (kind == PerfTestKind::kAll || kind == PerfTestKind::kTransferRate) charts_[4]->Clear();
  }
}

void MainWindow::StopTest() {
  control_->Stop();
  // A size check runs as the drive work's job.
  if (sizeCheckRunning_) driveWork_->Stop();
}

void MainWindow::TestDone() {
  const int page = control_->Choice().page;
  const TestChoice& choice = control_->Choice();
  const auto results = control_->Results(page);
  if (control_->Ran() && results != nullptr && page < 2) {
    if (!choice.realtimeChart) control_->DrawCharts(page);
    ShowMaxima(page, *results);
    if (page == 0) ShowVerdict(*results, control_->Outcome().end == TestEnd::kDone);
    if (page == 0 && settingsPanes_.removeSpike0->isChecked()) RemoveSpike();
  }
  // A measured range shows in the page's boxes.
  if (!choice.request.range && page < 2 && control_->Prepared()) {
    RangeGroup* group = page == 0 ? settingsPanes_.range0 : settingsPanes_.range1;
    RangeBoxes boxes = group->Boxes();
    boxes.lbaEnd = SizeHexText(static_cast<uint32_t>(control_->Prepared()->range.end));
    boxes.end = MsfOf(control_->Prepared()->range.end);
    group->SetBoxes(boxes);
  }
  // A test that wrote the disc changed it: the pages follow what it is now.
  if (control_->Ran() && WritesDisc(choice.request)) SetupForDisc();
  if (page == 0) statusPanes_.scan[0].header->setText("Maximum");
  if (page == 1) statusPanes_.scan[1].header->setText("Max.");
  EnableControls();
  // A test that ran (also one the user stopped) ends with the notice and the sound; a start
  // refused before the test plays nothing.
  if (control_->Ran()) TestEndNotice(page);
  Q_EMIT TestFinished();
  if (closeAfterTest_) close();
}

void MainWindow::ShowMaxima(int page, const TestResults& r) {
  const ScanStatusLabels& l = statusPanes_.scan[page];
  if (page == 0) {
    int32_t max1 = 0, max2 = 0;
    const auto take = [](int32_t& max, int32_t value) {
      if (value != kUnreadableCount && value > max) max = value;
    };
    const bool separate = control_->Choice().dvd &&
                          control_->Choice().request.piSum != control_->Choice().request.pifSum;
    if (!separate) {
      for (const ScanSample& s : control_->Choice().dvd ? r.dvdSamples : r.cdSamples) {
        take(max1, s.count1);
        take(max2, s.count2);
      }
    } else {
      for (const ScanSample& s : r.piSamples) take(max1, s.count1);
      for (const ScanSample& s : r.pifSamples) take(max2, s.count1);
    }
    l.cur1->setText(QString::number(max1));
    l.cur2->setText(QString::number(max2));
    return;
  }
  double percent = 0.0;
  int32_t continuous = 0;
  for (const ScanSample& s : r.atipSamples) {
    if (s.count3 > 0) percent = std::max(percent, s.count1 * 100.0 / s.count3);
    continuous = std::max(continuous, s.count2);
  }
  l.cur1->setText(QString::fromStdString(FormatRate(percent)));
  l.cur2->setText(QString::number(continuous));
}

// The scan against the standard limits: the verdict below the figures (each limit's line in
// its tip) and the limits as lines on the charts where the sums match them.
void MainWindow::ShowVerdict(const TestResults& r, bool wholeRange) {
  const TestChoice& c = control_->Choice();
  const Verdict verdict = JudgeErrorRate(r, {c.dvd, c.request.piSum == c.request.pifSum},
                                         c.request.piSum, c.request.pifSum);
  QString text = QString("Verdict: ") + VerdictName(verdict.kind);
  // Part of a disc can show a fault, never that the whole is good.
  if (!wholeRange && verdict.kind != VerdictKind::kFail) text += " (of the part scanned)";
  QLabel* label = statusPanes_.scan[0].verdict;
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
  for (size_t i = 0; i < 2; ++i) {
    const bool shown = i < verdict.checks.size() && verdict.checks[i].comparable;
    charts_[i]->SetLimit(shown ? verdict.checks[i].limit : 0);
  }
}

void MainWindow::RemoveSpike() {
  // The drive's error counter reports one equal spike in both counts at once.
  const double m1 = charts_[0]->MaxValue();
  const double m2 = charts_[1]->MaxValue();
  if (m1 == m2 && m1 > 180) {
    // As the menu's "Delete the highest value": the maximum, total and average follow.
    DeleteHighest(0);
    DeleteHighest(1);
    if (charts_[0]->ShowsOther()) charts_[0]->ShowAlso(charts_[1]);
  }
}

void MainWindow::ShowPage(int page) {
  functions_->setCurrentIndex(page);
}

void MainWindow::CheckDiscSize(int page) {
  if (!device_ || TestRunning() || sizeCheckRunning_) return;
  // Up to a minute of waiting for the drive: measured off the user-interface thread (after a
  // look at the disc under way), with the window locked and showing that it is busy.
  sizeCheckRunning_ = true;
  DisableControls();  // Stop (Esc) ends the wait
  QApplication::setOverrideCursor(Qt::BusyCursor);
  driveWork_->Run<uint32_t>(
      *device_,
      [page](const DriveJob& job) {
        return page == 0 ? DetectDiscSize(job.dev, job.status, &job.stop)
                         : DetectDiscRawSize(job.dev, job.status, &job.stop);
      },
      [this, page](uint32_t size) {
        sizeCheckRunning_ = false;
        if (size != 0) {
          RangeGroup* group = page == 0 ? settingsPanes_.range0 : settingsPanes_.range1;
          group->SetBoxes(FilledBoxes(group->Boxes(), size));
        }
        EnableControls();
        if (closeAfterTest_) close();
      });
}

}  // namespace dorvex::ui
