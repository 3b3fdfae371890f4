/*
 * Builds the Setup dialog for the scan-done sound: a line edit preloaded from settings, three tool
 * buttons acting on its text, and a Save button that stores it. Picking and playing come in as
 * callbacks, so the dialog does neither itself. The box changes the setting only when Save runs;
 * the window size is restored on construction and stored on destruction.
 */
#include "ui/main/setup_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/dialogs/window_size.h"

namespace dorvex::ui {

namespace {

const SizeKeys kSizeKeys{"DXSetup_WIDTH", "DXSetup_HEIGHT"};
constexpr const char* kSoundKey = "ScanDone_SoundFile";

QToolButton* IconButton(const QString& name, QStyle::StandardPixmap icon, const QString& tip,
                        QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // Icons come from the parent's style, so they follow the platform theme.
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

}  // namespace

QString ScanDoneSoundFile(SettingsStore& settings) {
  // An unset key reads as the empty default, which stands for no sound.
  return QString::fromStdString(settings.GetString(kSettingsKey, kSoundKey, ""));
}

SetupWindow::SetupWindow(SettingsStore& settings,
                         std::function<std::optional<QString>(const QString&)> pick,
                         std::function<void(const QString&)> play, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("DXSetup");
  setWindowTitle("Setup ...");
  auto* group = new QGroupBox(" Sound Effect ", this);
  auto* label = new QLabel("Scan done", group);
  file_ = new QLineEdit(ScanDoneSoundFile(settings), group);
  file_->setObjectName("txtScanDone");
  file_->setAccessibleName("Scan done sound file");
  // Wide enough for about fifty characters of path.
  file_->setMinimumWidth(file_->fontMetrics().averageCharWidth() * 50);
  label->setBuddy(file_);
  QToolButton* remove = IconButton("cmdRmvSnd0", QStyle::SP_DialogResetButton, "Remove", group);
  QToolButton* choose = IconButton("cmdSelSnd0", QStyle::SP_DirOpenIcon, "Choose a file", group);
  QToolButton* test = IconButton("cmdPlaySnd0", QStyle::SP_MediaPlay, "Play it", group);
  auto* row = new QHBoxLayout(group);
  row->addWidget(label);
  row->addWidget(file_, 1);
  for (QToolButton* b : {remove, choose, test}) row->addWidget(b);

  auto* save = new QPushButton("Save", this);
  save->setObjectName("cmdSave");
  save->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);

  // Clearing only empties the box; the stored file is removed only once Save writes the empty
  // text.
  connect(remove, &QToolButton::clicked, file_, &QLineEdit::clear);
  // The picker starts from the box's current text; a cancelled pick returns no value and leaves
  // the box as it is.
  connect(choose, &QToolButton::clicked, this, [this, pick = std::move(pick)] {
    if (const auto chosen = pick(file_->text())) file_->setText(*chosen);
  });
  connect(test, &QToolButton::clicked, this, [this, play = std::move(play)] {
    if (!file_->text().isEmpty()) play(file_->text());
  });
  connect(save, &QPushButton::clicked, this, &SetupWindow::Save);
  // The size hint comes first so that a remembered size, applied after it, takes precedence.
  resize(sizeHint());
  RestoreWindowSize(*this, settings_, kSizeKeys);
}

SetupWindow::~SetupWindow() {
  SaveWindowSize(*this, settings_, kSizeKeys);
}

void SetupWindow::Save() {
  settings_.WriteString(kSettingsKey, kSoundKey, file_->text().toStdString());
  accept();
}

}  // namespace dorvex::ui
