// The stored choices into the window's controls at start-up, and back out when it closes.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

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
    Place(
        {settings_.windowLeft, settings_.windowTop, settings_.windowWidth, settings_.windowHeight});
  }
}

void MainWindow::Place(const StoredPlace& stored) {
  QList<QRect> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
  }
  // Before the window manager has framed the window, a title bar's height and a thin border
  // stand for the frame.
  const int border = 4;
  QMargins frame(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border,
                 border);
  if (isVisible()) {
    const QRect outer = frameGeometry(), inner = geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  // Tall enough for the panes beside the charts without scrolling, where the screen allows.
  const QSize preferred(fontMetrics().averageCharWidth() * 170, fontMetrics().height() * 56);
  const QRect placed = PlaceWindow(stored, screens, minimumSizeHint(), preferred, frame);
  resize(placed.size());
  // A window's position is its frame's: the window manager puts the frame there.
  move(placed.topLeft() - QPoint(frame.left(), frame.top()));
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
