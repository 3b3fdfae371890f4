// The stored choices into the window's controls at start-up, and back out when it closes.
#include <QAction>
#include <QComboBox>

#include "ui/main/main_window.h"
#include "ui/main/qt_settings_store.h"

namespace dorvex::ui {

void MainWindow::LoadSettings() {
  if (options_.store == nullptr) return;
  const int32_t spti = settings_.spti;
  settings_ = LoadWindowSettings(*options_.store);
  settings_.spti = spti;
  // Compared as unsigned: a negative index is out of range too.
  if (static_cast<uint32_t>(settings_.lastDrive) < static_cast<uint32_t>(drives_->count())) {
    drives_->setCurrentIndex(settings_.lastDrive);
  }
  DriveChanged(drives_->currentIndex());
  for (const Page page : kPages) PageAt(page).LoadChoices();
  if (settings_.windowWidth > 0 && settings_.windowHeight > 0) {
    setGeometry(settings_.windowLeft, settings_.windowTop, settings_.windowWidth,
                settings_.windowHeight);
  }
}

void MainWindow::SaveSettings() {
  if (options_.store == nullptr) return;
  settings_.lastDrive = drives_->currentIndex();
  settings_.spti = sgDriver_->isChecked() ? 0 : 1;
  for (const Page page : kPages) PageAt(page).StoreChoices();
  const QRect g = normalGeometry();
  settings_.windowLeft = g.left();
  settings_.windowTop = g.top();
  settings_.windowWidth = g.width();
  settings_.windowHeight = g.height();
  SaveWindowSettings(*options_.store, settings_);
  if (auto* file = dynamic_cast<QtSettingsStore*>(options_.store)) file->Sync();
}

}  // namespace dorvex::ui
