// The window while a test runs unattended: progress in the title and the tray tip when the
// window is sent away, a notice and the scan-done sound when the test ends; the setup and
// thanks windows.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include "ui/main/done_sound.h"
#include "ui/main/main_window.h"
#include "ui/main/setup_window.h"
#include "ui/main/thanks_window.h"

namespace dorvex::ui {

namespace {

constexpr int kUpdateTrayMs = 1000;

}  // namespace

void MainWindow::BuildTray() {
  updateTray_.setObjectName("tmrUpdateTray");
  updateTray_.setInterval(kUpdateTrayMs);
  connect(&updateTray_, &QTimer::timeout, this, &MainWindow::UpdateTray);
  if (!options_.playSound) {
    auto* sound = new DoneSound(this);
    options_.playSound = [sound](const QString& file) { sound->Play(file); };
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(QIcon::fromTheme("dorvex", windowIcon()), this);
  tray_->setToolTip(idleTitle_);
  auto* menu = new QMenu(this);
  menu->addAction("Show Dorvex", this, &MainWindow::RestoreFromTray);
  tray_->setContextMenu(menu);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) RestoreFromTray();
  });
  connect(tray_, &QSystemTrayIcon::messageClicked, this, &MainWindow::RestoreFromTray);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (isMinimized()) {
    // Sent away: the title (and the tray tip, where the desktop has a tray) follow the test.
    updateTray_.start();
    if (tray_ != nullptr) {
      tray_->show();
      QTimer::singleShot(0, this, &QWidget::hide);
    }
  } else {
    // Back on the screen: the title keeps its last progress until the test ends.
    updateTray_.stop();
  }
}

void MainWindow::RestoreFromTray() {
  updateTray_.stop();
  showNormal();
  raise();
  activateWindow();
  if (tray_ != nullptr) tray_->hide();
}

void MainWindow::UpdateTray() {
  if (!control_->Running()) return;
  const TestPage& page = PageAt(control_->Choice().page);
  const QString title = page.ProgressTitle() + page.ProgressText() + " %)";
  setWindowTitle(title);
  if (tray_ != nullptr) tray_->setToolTip(title);
}

void MainWindow::ShowIdleTitle() {
  updateTray_.stop();
  setWindowTitle(idleTitle_);
  if (tray_ != nullptr) tray_->setToolTip(idleTitle_);
}

void MainWindow::TestEndNotice(Page page) {
  // A long test that ended while the user looked elsewhere is worth a word.
  if (testClock_.isValid() && testClock_.elapsed() >= options_.longTestMs && !isActiveWindow()) {
    const QString text = PageAt(page).TestName() + " has ended: " + panels_[0]->text();
    if (options_.dialogs.notify) {
      options_.dialogs.notify(text);
    } else if (tray_ != nullptr && tray_->isVisible()) {
      tray_->showMessage("Dorvex", text);
    } else {
      QApplication::alert(this);
    }
  }
  if (options_.store == nullptr) return;
  // Played as stored; never waited on.
  const QString sound = ScanDoneSoundFile(*options_.store);
  if (!sound.isEmpty()) options_.playSound(sound);
}

void MainWindow::OpenSetup() {
  if (options_.store == nullptr || control_->Running()) return;
  SetupWindow setup(*options_.store, options_.dialogs.pickSoundFile, options_.playSound, this);
  setup.exec();
}

void MainWindow::OpenThanks() {
  ThanksWindow thanks(this);
  thanks.exec();
}

}  // namespace dorvex::ui
