#pragma once

#include <QString>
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
  // The no-drive message: a virtual drive SPEC to open, or nothing to quit.
  std::function<std::optional<std::string>(const QString& reasons)> noDrive;
  // The "Virtual drive..." entry: a SPEC, or nothing when the user cancels.
  std::function<std::optional<std::string>()> pickVirtualDrive;

  // Boxes owned by `parent` for every hook left empty; the file picker starts in and updates
  // `lastFolder`.
  void FillDefaults(QWidget* parent, std::string* lastFolder);
};

}  // namespace dorvex::ui
