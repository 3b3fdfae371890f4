#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "system/settings_store.h"

class QLineEdit;

namespace dorvex::ui {

// "Setup ...": the sound file played when a test ends (ScanDone_SoundFile). The path is kept as
// typed or chosen, in Unicode, and never checked or quoted; the window's size is remembered
// (DXSetup_WIDTH, DXSetup_HEIGHT) whether or not the choice is saved.
class SetupWindow : public QDialog {
  Q_OBJECT
 public:
  // `pick` asks for a sound file starting from the current one; `play` plays one.
  SetupWindow(SettingsStore& settings, std::function<std::optional<QString>(const QString&)> pick,
              std::function<void(const QString&)> play, QWidget* parent = nullptr);
  ~SetupWindow() override;

  // Stores the box's path and closes (cmdSave).
  void Save();

 private:
  SettingsStore& settings_;
  QLineEdit* file_;  // txtScanDone
};

// The stored sound file; empty for none.
QString ScanDoneSoundFile(SettingsStore& settings);

}  // namespace dorvex::ui
