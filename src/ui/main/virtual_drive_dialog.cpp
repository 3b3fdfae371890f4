/*
 * Lets the user pick a virtual drive either from a list of built-in discs or from a JSON profile
 * file, and keeps the pick as a string that Choice returns. The open button stores the list
 * entry's item data, the disc's bare name; the profile button stores the chosen file's path. Both
 * accept the dialog, while leaving it keeps the choice empty. A reason text adds a word-wrapped
 * label above the list and changes the title and the leave button's wording.
 */
#include "ui/main/virtual_drive_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/main/drive_source.h"

namespace dorvex::ui {

namespace {

// The item data the list starts on when an entry with it exists.
constexpr char kFirstDisc[] = "cd-r";

}  // namespace

VirtualDriveDialog::VirtualDriveDialog(const QString& reasons, std::string* lastFolder,
                                       QWidget* parent)
    : QDialog(parent), lastFolder_(lastFolder) {
  setObjectName("dlgVirtualDrive");
  setWindowTitle(reasons.isEmpty() ? "Virtual drive" : "No Drive Detected!");
  auto* layout = new QVBoxLayout(this);
  if (!reasons.isEmpty()) {
    auto* text = new QLabel(reasons, this);
    text->setObjectName("lblNoDrive");
    text->setTextFormat(Qt::PlainText);  // the reasons quote the system and the drives
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  layout->addWidget(new QLabel("Disc in the virtual drive:", this));
  profiles_ = new QComboBox(this);
  profiles_->setObjectName("cboProfiles");
  profiles_->setAccessibleName("Virtual disc");
  for (const auto& [name, description] : VirtualDiscChoices()) {
    // The visible text joins name and description; the bare name goes in the item data, which is
    // what the open button stores.
    profiles_->addItem(QString::fromStdString(name + " - " + description),
                       QString::fromStdString(name));
  }
  // A recorded disc first: a newcomer who takes the offer as it stands can start a test at once.
  profiles_->setCurrentIndex(std::max(0, profiles_->findData(QString(kFirstDisc))));
  layout->addWidget(profiles_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* open = buttons->addButton("&Open virtual drive", QDialogButtonBox::AcceptRole);
  open->setObjectName("cmdOpenVirtual");
  QPushButton* file = buttons->addButton("JSON &profile…", QDialogButtonBox::ActionRole);
  file->setObjectName("cmdOpenProfileFile");
  QPushButton* leave =
      buttons->addButton(reasons.isEmpty() ? "Cancel" : "&Quit", QDialogButtonBox::RejectRole);
  leave->setObjectName("cmdQuit");
  layout->addWidget(buttons);
  connect(open, &QPushButton::clicked, this, [this] {
    choice_ = profiles_->currentData().toString().toStdString();
    accept();
  });
  connect(file, &QPushButton::clicked, this, &VirtualDriveDialog::ChooseFile);
  // Quit or Cancel ends the dialog with choice_ still empty.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void VirtualDriveDialog::ChooseFile() {
  // Starts in the shared last folder, or with an empty start folder when no pointer was given.
  const QString path = QFileDialog::getOpenFileName(
      this, "Virtual drive profile", QString::fromStdString(lastFolder_ ? *lastFolder_ : ""),
      "JSON profiles (*.json);;All files (*)");
  // A cancelled file dialog returns here and keeps this dialog open, so the user can still pick
  // from the list.
  if (path.isEmpty()) return;
  if (lastFolder_ != nullptr) *lastFolder_ = QFileInfo(path).absolutePath().toStdString();
  choice_ = path.toStdString();
  accept();
}

}  // namespace dorvex::ui
