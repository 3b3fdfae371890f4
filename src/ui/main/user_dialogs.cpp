#include "ui/main/user_dialogs.h"

#include <QMessageBox>

#include "ui/main/virtual_drive_dialog.h"

namespace dorvex::ui {

void UserDialogs::FillDefaults(QWidget* parent, std::string* lastFolder) {
  if (!show) {
    show = [parent](Icon icon, const QString& text) {
      const auto kind = icon == Icon::kError     ? QMessageBox::Critical
                        : icon == Icon::kWarning ? QMessageBox::Warning
                                                 : QMessageBox::Information;
      QMessageBox box(kind, "Dorvex", text, QMessageBox::Ok, parent);
      box.exec();
    };
  }
  if (!ask) {
    ask = [parent](const QString& text) {
      return QMessageBox::question(parent, "Dorvex", text) == QMessageBox::Yes;
    };
  }
  if (!noDrive) {
    noDrive = [parent, lastFolder](const QString& reasons) {
      VirtualDriveDialog dialog(reasons, lastFolder, parent);
      dialog.exec();
      return dialog.Choice();
    };
  }
  if (!pickVirtualDrive) {
    pickVirtualDrive = [parent, lastFolder] {
      VirtualDriveDialog dialog(QString(), lastFolder, parent);
      dialog.exec();
      return dialog.Choice();
    };
  }
}

}  // namespace dorvex::ui
