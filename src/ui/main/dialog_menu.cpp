// The menu entries that open the information and drive-setting dialogs. Each dialog is made for
// one modal use with the selected drive; the disc watcher does not run while it is open, and
// the pages are set up again afterwards (a book type or a region may have changed the disc's
// look).
#include <memory>

#include "system/settings_store.h"
#include "ui/dialogs/bit_setting_dialog.h"
#include "ui/dialogs/disc_info_dialog.h"
#include "ui/dialogs/disc_lib_dialog.h"
#include "ui/dialogs/drive_info_dialog.h"
#include "ui/dialogs/rpc_dialog.h"
#include "ui/main/main_window.h"

namespace dorvex::ui {

void MainWindow::OpenDialog(const QString& name) {
  if (!device_ || TestRunning()) return;
  // The dialogs ask the drive themselves: once the window's own questions are answered.
  if (!driveWork_->Idle()) return driveWork_->WhenIdle([this, name] { OpenDialog(name); });
  if (device_->CurrentIndex() < 0) return;
  // The dialogs keep their sizes in the window's store; tests may run without one.
  MemorySettingsStore scratch;
  SettingsStore& store = options_.store != nullptr ? *options_.store : scratch;
  AtapiDevice& dev = *device_;
  checkDisc_.stop();
  if (name == "cmdDiscInfo") {
    TDiscInfo dialog(dev, store, this);
    dialog.cmdQueryClick();
    dialog.exec();
  } else if (name == "cmdDriveInfo") {
    TDriveInfo dialog(dev, store, this);
    dialog.cmdQueryClick();
    dialog.exec();
  } else if (name == "cmdDiscLib") {
    TDiscLib dialog(dev, store, this);
    dialog.exec();
  } else if (name == "cmdRPC") {
    TRPC dialog(dev, this);
    dialog.exec();
  } else if (name == "cmdBitSetting") {
    TBitSetting dialog(dev, this);
    dialog.exec();
  }
  SetupForDisc();
  EnableControls();
}

}  // namespace dorvex::ui
