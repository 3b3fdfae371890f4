#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace dorvex::ui {

// How the window tells and asks the user. The defaults open modal boxes; tests answer in
// their place.
struct UserDialogs {
  enum class Icon { kError, kWarning, kInformation };
  std::function<void(Icon, const QString& text)> show;
  // A yes/no question; true for yes.
  std::function<bool(const QString& text)> ask;
  // Before a test that writes the disc: true only when the user chose to write.
  std::function<bool(const QString& question)> confirmWrite;
  // The no-drive message: a virtual drive SPEC to open, or nothing to quit.
  std::function<std::optional<std::string>(const QString& reasons)> noDrive;
  // The "Virtual drive..." entry: a SPEC, or nothing when the user cancels.
  std::function<std::optional<std::string>()> pickVirtualDrive;
  // A line of text with a window caption, a prompt and the starting value; nothing on cancel.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt,
                                       const QString& value)>
      input;
  // A colour (0x00BBGGRR) starting from `current`; nothing on cancel.
  std::function<std::optional<uint32_t>(uint32_t current)> pickColour;

  // "Save test result": the file name and the chosen entry of `filters` (from 0), starting in
  // the last folder; nothing on cancel. Replacing a file is asked afterwards through `ask`,
  // once the name has the type's suffix.
  struct SaveChoice {
    QString file;
    int filter = 0;
  };
  std::function<std::optional<SaveChoice>(const QStringList& filters)> pickSaveFile;
  // "Overlay saved scan...": a saved CSV file to draw over a chart, starting in the last
  // folder; nothing on cancel.
  std::function<std::optional<QString>()> pickScanFile;
  // A sound file to play when a test ends; nothing on cancel.
  std::function<std::optional<QString>(const QString& current)> pickSoundFile;

  // A desktop notice that a long test ended while the window was not active; empty: the tray's
  // message, or the window asks for attention where there is no tray.
  std::function<void(const QString& text)> notify;

  // Boxes owned by `parent` for every hook left empty; the file picker starts in and updates
  // `lastFolder`.
  void FillDefaults(QWidget* parent, std::string* lastFolder);
};

}  // namespace dorvex::ui
