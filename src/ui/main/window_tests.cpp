// Starting and stopping tests from the window: the page's choices are read and checked before
// anything changes, so a refused start leaves the window and the last results as they were.
#include <QApplication>
#include <QComboBox>

#include "drive/identify/disc_kind.h"
#include "drive/identify/identify.h"
#include "engines/session/prepare_test.h"
#include "ui/main/main_window.h"
#include "ui/main/pages/scan_page.h"
#include "ui/main/write_confirmation.h"

namespace dorvex::ui {

void MainWindow::ConnectControls() {
  connect(drives_, &QComboBox::currentIndexChanged, this, &MainWindow::DriveChanged);
}

std::optional<std::string> MainWindow::ReadChoice(Page page, PerfTestKind perfKind, TestChoice& c) {
  c.page = page;
  c.dvd = disc_.isDvd;
  c.request.kind = TestOfPage(page);
  return PageAt(page).ReadChoice(disc_, perfKind, c);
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
  const Page page = ShownPage();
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
  PageAt(choice.page).Launching(choice, disc_);
  DisableControls();
  if (!control_->Start(*device_, choice)) {
    EnableControls();
    return;
  }
  // Measuring the disc first may wait up to a minute for the drive: Esc stops that wait too.
  if (!choice.request.range) QApplication::setOverrideCursor(Qt::BusyCursor);
  lastTestPage_ = choice.page;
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

void MainWindow::TestBegins(Page page) {
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  PageAt(page).TestBegins(control_->Choice());
}

void MainWindow::StopTest() {
  control_->Stop();
  // A size check runs as the drive work's job.
  if (sizeCheckRunning_) driveWork_->Stop();
}

void MainWindow::TestDone() {
  const TestChoice& choice = control_->Choice();
  const Page page = choice.page;
  PageAt(page).TestEnded();
  // A test that wrote the disc changed it: the pages follow what it is now.
  if (control_->Ran() && WritesDisc(choice.request)) SetupForDisc();
  EnableControls();
  // A test that ran (also one the user stopped) ends with the notice and the sound; a start
  // refused before the test plays nothing.
  if (control_->Ran()) TestEndNotice(page);
  Q_EMIT TestFinished();
  if (closeAfterTest_) close();
}

void MainWindow::CheckDiscSize(Page page) {
  auto* scan = dynamic_cast<ScanPage*>(&PageAt(page));
  if (!device_ || TestRunning() || sizeCheckRunning_ || scan == nullptr) return;
  // Up to a minute of waiting for the drive: measured off the user-interface thread (after a
  // look at the disc under way), with the window locked and showing that it is busy.
  sizeCheckRunning_ = true;
  DisableControls();  // Stop (Esc) ends the wait
  QApplication::setOverrideCursor(Qt::BusyCursor);
  driveWork_->Run<uint32_t>(
      *device_,
      [probe = scan->MeasureSize()](const DriveJob& job) {
        return probe(job.dev, job.status, &job.stop);
      },
      [this, scan](uint32_t size) {
        sizeCheckRunning_ = false;
        scan->ShowMeasuredSize(size);
        EnableControls();
        if (closeAfterTest_) close();
      });
}

}  // namespace dorvex::ui
