#include "ui/main/user_dialogs.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "ui/main/virtual_drive_dialog.h"
#include "ui/main/write_confirmation.h"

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
  if (!confirmWrite) {
    confirmWrite = [parent](const QString& question) {
      const std::unique_ptr<QMessageBox> box(NewWriteConfirmationBox(parent, question));
      box->exec();
      return box->clickedButton() != nullptr &&
             box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
    };
  }
  if (!noDrive) {
    noDrive = [parent, lastFolder](const QString& reasons) {
      VirtualDriveDialog dialog(reasons, lastFolder, parent);
      dialog.exec();
      return dialog.Choice();
    };
  }
  if (!input) {
    input = [parent](const QString& caption, const QString& prompt,
                     const QString& value) -> std::optional<QString> {
      bool ok = false;
      const QString text =
          QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
      if (!ok) return std::nullopt;
      return text;
    };
  }
  if (!pickColour) {
    pickColour = [parent](uint32_t current) -> std::optional<uint32_t> {
      const QColor start(current & 0xff, (current >> 8) & 0xff, (current >> 16) & 0xff);
      const QColor c = QColorDialog::getColor(start, parent);
      if (!c.isValid()) return std::nullopt;
      return static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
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
