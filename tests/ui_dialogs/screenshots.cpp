// Draws the disc information and drive information dialogs on virtual drives and saves them
// as PNG pictures in the folder given (scripts/screenshots.sh runs it under Xvfb).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <iostream>

#include "system/settings_store.h"
#include "ui/dialogs/disc_info_dialog.h"
#include "ui/dialogs/drive_info_dialog.h"
#include "virtual_rig.h"

namespace {

bool Save(QWidget& dialog, const QString& path) {
  dialog.show();
  QApplication::processEvents();
  QTest::qWait(200);
  const bool saved = dialog.grab().save(path);
  std::cout << (saved ? "saved " : "could not save ") << path.toStdString() << std::endl;
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: dialog_screenshots FOLDER\n";
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  dorvex::MemorySettingsStore settings;
  bool ok = true;
  {
    auto rig = dorvex::testrig::Rig("dvd+r-dl");
    dorvex::ui::TDiscInfo dialog(*rig.dev, settings);
    dialog.cmdQueryClick();
    ok = Save(dialog, folder.filePath("disc-info.png")) && ok;
  }
  {
    auto rig = dorvex::testrig::Rig("writer:empty");
    dorvex::ui::TDriveInfo dialog(*rig.dev, settings);
    dialog.cmdQueryClick();
    ok = Save(dialog, folder.filePath("drive-info.png")) && ok;
  }
  return ok ? 0 : 1;
}
