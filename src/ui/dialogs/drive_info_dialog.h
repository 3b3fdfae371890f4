#pragma once

#include <atomic>
#include <thread>

#include "drive/info/laser_test.h"
#include "ui/dialogs/info_grid_dialog.h"

class QProgressDialog;

// TDriveInfo: facts about the drive (bus, identity, date code, serial number, flash ROM,
// region state, burst rate), and the laser decay ("IOP") test, which runs on its own thread
// while the dialog shows its progress with a Cancel.
namespace dorvex::ui {

class TDriveInfo final : public InfoGridDialog {
  Q_OBJECT

 public:
  TDriveInfo(AtapiDevice& dev, SettingsStore& settings, QWidget* parent = nullptr);
  ~TDriveInfo() override;

  // True while the laser test runs.
  bool IopRunning() const { return worker_.joinable(); }
  // Closing the dialog stops a running laser test first.
  void reject() override;

 public slots:
  void cmdIOPClick();

 signals:
  // The laser test has ended (and any question it led to was answered).
  void iopFinished();

 protected:
  void Query() override;

 private:
  void StartIop(bool loadTrayFirst);
  void ShowStage(LaserTestStage stage);
  void IopEnded(const LaserTestResult& result);
  void StopIop();

  QPushButton* cmdIOP;
  QProgressDialog* progress_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace dorvex::ui
