/*
 * Fills each empty hook of UserDialogs with a default that opens a Qt dialog owned by the given
 * parent, leaving any hook already set untouched. The lambdas capture the parent, and those that
 * browse files also capture the pointer to the shared last folder, so both must outlive the hooks.
 * A cancel becomes std::nullopt or false. The save and scan pickers write the chosen file's folder
 * back so the next one starts there; the virtual-drive hooks pass the pointer on to their dialog.
 */
#include "ui/main/user_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "ui/dialogs/plain_message_box.h"
#include "ui/main/virtual_drive_dialog.h"
#include "ui/main/write_confirmation.h"

namespace dorvex::ui {

void UserDialogs::FillDefaults(QWidget* parent, std::string* lastFolder) {
  if (!show) {
    show = [parent](Icon icon, const QString& text) {
      // Error and warning get their own icons; anything else gets an information box. Only Ok is
      // offered, so the box's result is not used.
      const auto kind = icon == Icon::kError     ? QMessageBox::Critical
                        : icon == Icon::kWarning ? QMessageBox::Warning
                                                 : QMessageBox::Information;
      ShowPlainMessageBox(kind, "Dorvex", text, QMessageBox::Ok, QMessageBox::NoButton, parent);
    };
  }
  if (!ask) {
    ask = [parent](const QString& text) {
      // Only Yes and No are offered; any result other than Yes, including closing the box, counts
      // as no.
      return ShowPlainMessageBox(QMessageBox::Question, "Dorvex", text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                                 parent) == QMessageBox::Yes;
    };
  }
  if (!confirmWrite) {
    confirmWrite = [parent](const QString& question) {
      // The unique_ptr deletes the box when the lambda returns, instead of leaving it to the
      // parent.
      const std::unique_ptr<QMessageBox> box(NewWriteConfirmationBox(parent, question));
      box->exec();
      // Closing the box without a button leaves clickedButton null; only a button in the accept
      // role counts as consent, so any other button means no write.
      return box->clickedButton() != nullptr &&
             box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
    };
  }
  if (!noDrive) {
    // Opens the same dialog as pickVirtualDrive; a non-empty reason text turns it into the
    // no-drive message, whose leave button says Quit.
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
      // ok stays false on cancel, which tells a cancel apart from an accepted empty line.
      const QString text =
          QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
      if (!ok) return std::nullopt;
      return text;
    };
  }
  if (!pickColour) {
    pickColour = [parent](uint32_t current) -> std::optional<uint32_t> {
      // Unpacks 0x00BBGGRR with red in the low byte, so 0x0000FF starts the dialog on pure red;
      // the top byte is dropped.
      const QColor start(current & 0xff, (current >> 8) & 0xff, (current >> 16) & 0xff);
      const QColor c = QColorDialog::getColor(start, parent);
      if (!c.isValid()) return std::nullopt;
      // Packs back the same way: red 0x12, green 0x34, blue 0x56 gives 0x563412.
      return static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
    };
  }
  if (!pickSaveFile) {
    pickSaveFile = [parent, lastFolder](const QStringList& filters) -> std::optional<SaveChoice> {
      QFileDialog dialog(parent, "Save test result", QString::fromStdString(*lastFolder));
      dialog.setObjectName("diagSave");
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setNameFilters(filters);
      // filters.value(0) yields an empty string for an empty list instead of reading out of range.
      dialog.selectNameFilter(filters.value(0));
      // The window asks before replacing, once the name carries the type's suffix.
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
      }
      const QString file = dialog.selectedFiles().front();
      *lastFolder = QFileInfo(file).absolutePath().toStdString();
      // indexOf gives -1 when the selected filter is not in the list; the cast narrows the list
      // index to int.
      return SaveChoice{file, static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
    };
  }
  if (!pickScanFile) {
    pickScanFile = [parent, lastFolder]() -> std::optional<QString> {
      const QString file = QFileDialog::getOpenFileName(parent, "Overlay saved scan",
                                                        QString::fromStdString(*lastFolder),
                                                        "CSV files (*.csv *.CSV);;All files (*)");
      // An empty name means the user cancelled; otherwise the file's folder becomes the next
      // starting folder.
      if (file.isEmpty()) return std::nullopt;
      *lastFolder = QFileInfo(file).absolutePath().toStdString();
      return file;
    };
  }
  if (!pickSoundFile) {
    // Starts at the current sound file and, unlike the other pickers, neither reads nor updates
    // the last folder.
    pickSoundFile = [parent](const QString& current) -> std::optional<QString> {
      const QString file = QFileDialog::getOpenFileName(parent, "Scan done sound", current,
                                                        "Wav files (*.wav *.WAV)");
      if (file.isEmpty()) return std::nullopt;
      return file;
    };
  }
  if (!pickVirtualDrive) {
    // The same dialog with no reasons: titled Virtual drive, with Cancel as its way out.
    pickVirtualDrive = [parent, lastFolder] {
      VirtualDriveDialog dialog(QString(), lastFolder, parent);
      dialog.exec();
      return dialog.Choice();
    };
  }
}

}  // namespace dorvex::ui
