// Opening the update check window from the tool bar: its settings come from the user's
// settings and the build.
#include <QStandardPaths>

#include "system/os_info.h"
#include "ui/main/main_window.h"
#include "update/chk_update.h"

namespace dorvex::ui {

void MainWindow::CheckUpdate() {
  update::UpdateSettings settings;
  std::string server = DORVEX_UPDATE_URL;
  std::string caFile;
  if (options_.store != nullptr) {
    options_.store->ReadString(kAppKey, update::kServerSetting, server);
    options_.store->ReadString(kAppKey, update::kCaFileSetting, caFile);
  }
  update::SetServerAddress(settings, QString::fromStdString(server));
  settings.caFile = QString::fromStdString(caFile);
  settings.cacheFolder =
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/updates";
  settings.runningVersion = QString::fromStdString(OSInfo::FileVersion());
  update::ChkUpdate window(std::move(settings), this);
  window.exec();
}

}  // namespace dorvex::ui
