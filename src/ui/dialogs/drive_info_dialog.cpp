/*
 * Shows the drive's facts in the shared grid and adds an IOP button that runs the laser test on a
 * worker thread. StartIop disables the buttons, opens a window-modal progress box and starts the
 * worker. The worker's stage callbacks and its final result come back to the GUI thread as queued
 * calls to ShowStage and IopEnded. IopEnded joins the worker, reports the outcome, may restart the
 * test with the tray loaded, and enables the buttons again. The shared stop_ flag is set by
 * Cancel, by closing the dialog and by the destructor, which then joins the worker.
 */
#include "ui/dialogs/drive_info_dialog.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>

#include "drive/info/drive_info.h"

namespace dorvex::ui {

namespace {

const GridLayout kDriveInfoLayout = {
    "DriveInfo", "DriveInfo", {497, 391}, {230, 230}, 40, {"DRIVEINFO_WIDTH", "DRIVEINFO_HEIGHT"}};

// Maps each stage to its progress label; the empty return after the switch covers a value outside
// the enumerators.
QString StageText(LaserTestStage stage) {
  switch (stage) {
    case LaserTestStage::WaitingForDrive:
      return QObject::tr("Waiting for the drive ...");
    case LaserTestStage::CheckingTray:
      return QObject::tr("Checking the tray ...");
    case LaserTestStage::ClosingTray:
      return QObject::tr("Closing the tray ...");
    case LaserTestStage::Measuring:
      return QObject::tr("Reading the laser power ...");
  }
  return {};
}

}  // namespace

TDriveInfo::TDriveInfo(AtapiDevice& dev, SettingsStore& settings, QWidget* parent)
    : InfoGridDialog(dev, settings, kDriveInfoLayout, parent) {
  cmdIOP = new QPushButton(tr("IOP"), this);
  cmdIOP->setObjectName("cmdIOP");
  // Index 1 puts IOP right after Query, before the stretch and the Copy button.
  Buttons()->insertWidget(1, cmdIOP);
  connect(cmdIOP, &QPushButton::clicked, this, &TDriveInfo::cmdIOPClick);
}

// Stops and joins a running worker before the members it uses go away; destroying a joinable
// std::thread would terminate the program.
TDriveInfo::~TDriveInfo() {
  StopIop();
}

void TDriveInfo::Query() {
  ShowRows(QueryDriveInfo(Device()));
}

void TDriveInfo::reject() {
  // Closing the dialog stops the laser test first: the drive is left to no one.
  StopIop();
  InfoGridDialog::reject();
}

void TDriveInfo::cmdIOPClick() {
  // A second click is ignored while worker_ is joinable, which lasts until IopEnded joins it.
  if (IopRunning()) return;
  StartIop(false);
}

void TDriveInfo::StartIop(bool loadTrayFirst) {
  for (QWidget* control : {static_cast<QWidget*>(cmdQuery), static_cast<QWidget*>(cmdCopy),
                           static_cast<QWidget*>(cmdIOP)}) {
    control->setEnabled(false);
  }
  // Reset, or a previous Cancel or close would end the new run at once.
  stop_.store(false);
  // The maximum is Measuring + 1 and ShowStage sets stage + 1, so reaching the Measuring stage
  // fills the bar.
  progress_ = new QProgressDialog(StageText(LaserTestStage::WaitingForDrive), tr("Cancel"), 0,
                                  static_cast<int>(LaserTestStage::Measuring) + 1, this);
  progress_->setObjectName("prgIOP");
  progress_->setWindowTitle(tr("IOP"));
  progress_->setWindowModality(Qt::WindowModal);
  // Without these the box would reset and hide itself when the value reaches the maximum, before
  // the measuring is done; IopEnded hides it instead.
  progress_->setAutoReset(false);
  progress_->setAutoClose(false);
  // Shown at once rather than after the box's default delay.
  progress_->setMinimumDuration(0);
  // Cancel only sets the flag; the box stays until the worker's result arrives.
  connect(progress_, &QProgressDialog::canceled, this, [this] { stop_.store(true); });
  progress_->show();

  LaserTestOptions options;
  options.loadTrayFirst = loadTrayFirst;
  // The worker only posts to this dialog and never waits for it, so the dialog may wait for
  // the worker when it closes.
  options.onStage = [this](LaserTestStage stage) {
    // Runs on the worker thread; the queued call makes ShowStage run on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, stage] { ShowStage(stage); }, Qt::QueuedConnection);
  };
  // options is copied into the thread and result into the posted lambda, so nothing posted refers
  // to the worker's stack.
  worker_ = std::thread([this, options] {
    const LaserTestResult result = RunLaserTest(Device(), stop_, options);
    // If the dialog is destroyed first, its destructor has joined the worker, and Qt drops calls
    // posted to a deleted object.
    QMetaObject::invokeMethod(
        this, [this, result] { IopEnded(result); }, Qt::QueuedConnection);
  });
}

void TDriveInfo::ShowStage(LaserTestStage stage) {
  // A stage that arrives when no progress box exists is ignored.
  if (progress_ == nullptr) return;
  progress_->setLabelText(StageText(stage));
  progress_->setValue(static_cast<int>(stage) + 1);
}

void TDriveInfo::IopEnded(const LaserTestResult& result) {
  // Posting the result is the worker's last step, so this join returns quickly. It also makes
  // worker_ non-joinable, which ends IopRunning and lets StartIop assign a new thread.
  if (worker_.joinable()) worker_.join();
  if (progress_ != nullptr) {
    progress_->hide();
    // deleteLater leaves the deletion to the event loop.
    progress_->deleteLater();
    progress_ = nullptr;
  }
  switch (result.end) {
    case LaserTestEnd::DiscInDrive:
      // On OK the test runs again with the tray loaded first. The early return keeps the buttons
      // disabled and holds back iopFinished until the second run ends.
      if (Prompts().Confirm(this, windowTitle(), tr(kLaserRemoveDiscText))) {
        StartIop(true);
        return;
      }
      break;
    case LaserTestEnd::Measured:
      ShowRows(result.rows);  // the readings replace the grid's rows
      break;
    case LaserTestEnd::Unsupported:
      Prompts().Error(this, windowTitle(), tr(kLaserUnsupportedText));
      break;
    case LaserTestEnd::TrayStuck:
      Prompts().Error(this, windowTitle(), tr(kLaserTrayStuckText));
      break;
    case LaserTestEnd::DriveFailed:
      Prompts().Error(
          this, windowTitle(),
          tr("The drive did not answer: %1").arg(QString::fromStdString(result.reason)));
      break;
    // Cancel or close: nothing to report.
    case LaserTestEnd::Stopped:
      break;
  }
  for (QWidget* control : {static_cast<QWidget*>(cmdQuery), static_cast<QWidget*>(cmdCopy),
                           static_cast<QWidget*>(cmdIOP)}) {
    control->setEnabled(true);
  }
  emit iopFinished();
}

// Used by reject and the destructor. After reject, the posted IopEnded still runs later: it finds
// the worker already joined and tidies the progress box and buttons.
void TDriveInfo::StopIop() {
  stop_.store(true);
  if (worker_.joinable()) worker_.join();
}

}  // namespace dorvex::ui
