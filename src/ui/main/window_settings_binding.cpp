// The stored choices into the window's controls at start-up, and back out when it closes.
#include <QCheckBox>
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
  settingsPanes_.piSum0->setText(QString::fromStdString(settings_.piSum));
  settingsPanes_.poSum0->setText(QString::fromStdString(settings_.poSum));
  settingsPanes_.rtChart0->setChecked(settings_.blerRealtime);
  settingsPanes_.removeSpike0->setChecked(settings_.blerRemoveSingular);
  settingsPanes_.rtChart1->setChecked(settings_.atipRealtime);
  settingsPanes_.write1->setChecked(settings_.atipWrite);
  settingsPanes_.write2->setChecked(settings_.perfWrite);
  settingsPanes_.testWrite->setChecked(settings_.perfTestWrite);
  if (settings_.windowWidth > 0 && settings_.windowHeight > 0) {
    Place(
        {settings_.windowLeft, settings_.windowTop, settings_.windowWidth, settings_.windowHeight});
  }
  ApplyChartChoices();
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
  settings_.spti = aspiDriver_->isChecked() ? 0 : 1;
  settings_.piSum = settingsPanes_.piSum0->text().toStdString();
  settings_.poSum = settingsPanes_.poSum0->text().toStdString();
  settings_.blerRealtime = settingsPanes_.rtChart0->isChecked();
  settings_.blerRemoveSingular = settingsPanes_.removeSpike0->isChecked();
  settings_.atipRealtime = settingsPanes_.rtChart1->isChecked();
  settings_.atipWrite = settingsPanes_.write1->isChecked();
  settings_.perfWrite = settingsPanes_.write2->isChecked();
  settings_.perfTestWrite = settingsPanes_.testWrite->isChecked();
  const QRect g = normalGeometry();
  settings_.windowLeft = g.left();
  settings_.windowTop = g.top();
  settings_.windowWidth = g.width();
  settings_.windowHeight = g.height();
  SaveWindowSettings(*options_.store, settings_);
  if (auto* file = dynamic_cast<QtSettingsStore*>(options_.store)) file->Sync();
}

void MainWindow::SpeedChanged(int page) {
  QComboBox* list = page == 0 ? settingsPanes_.speed0 : settingsPanes_.speed1;
  const int index = list->currentIndex();
  if (index < 0) return;
  // The CD list has more than 8 entries; each list keeps its own index.
  const bool cdList = list->count() > 8;
  int32_t& field = page == 0 ? (cdList ? settings_.blerSpeedCd : settings_.blerSpeedDvd)
                             : (cdList ? settings_.atipSpeedCd : settings_.atipSpeedDvd);
  field = index;
  if (options_.store == nullptr) return;
  options_.store->WriteInt(kAppKey, SpeedKey(page, cdList), index);
  // Kept at once, even if the program ends abnormally later.
  if (auto* file = dynamic_cast<QtSettingsStore*>(options_.store)) file->Sync();
}

}  // namespace dorvex::ui
