#pragma once

// What the dialog tests share: message boxes answered by the test, and finding a dialog's
// controls by their object names.

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/dialogs/prompter.h"

namespace dorvex::uitest {

// Records every message box and answers the questions with `answer` (OK by default).
class ScriptedPrompter final : public ui::Prompter {
 public:
  struct Box {
    QString kind;  // "confirm", "inform", "warn", "error"
    QString text;
  };
  std::function<bool(const QString&)> answer = [](const QString&) { return true; };
  std::vector<Box> boxes;

  bool Confirm(QWidget*, const QString&, const QString& text) override {
    boxes.push_back({"confirm", text});
    return answer(text);
  }
  void Inform(QWidget*, const QString&, const QString& text) override {
    boxes.push_back({"inform", text});
  }
  void Warn(QWidget*, const QString&, const QString& text) override {
    boxes.push_back({"warn", text});
  }
  void Error(QWidget*, const QString&, const QString& text) override {
    boxes.push_back({"error", text});
  }
  QString Last(const QString& kind) const {
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
      if (it->kind == kind) return it->text;
    }
    return {};
  }
};

// The control named `name`; the test fails (null) when there is none.
template <typename T>
T* Control(QWidget& dialog, const char* name) {
  return dialog.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace dorvex::uitest
