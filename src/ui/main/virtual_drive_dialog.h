#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;

namespace dorvex::ui {

// Picks a virtual drive: a disc of the built-in library, or a JSON profile file. With a reason
// text it is the no-drive message, whose other way out is to quit.
class VirtualDriveDialog : public QDialog {
  Q_OBJECT
 public:
  VirtualDriveDialog(const QString& reasons, std::string* lastFolder, QWidget* parent);
  // The SPEC chosen, or nothing.
  std::optional<std::string> Choice() const { return choice_; }

 private:
  void ChooseFile();
  QComboBox* profiles_;
  std::string* lastFolder_;
  std::optional<std::string> choice_;
};

}  // namespace dorvex::ui
