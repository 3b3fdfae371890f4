#pragma once

#include <QString>

class QWidget;

// The message boxes of the dialogs. The dialogs ask through this interface so tests can
// answer in place of a user.
namespace dorvex::ui {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // An information box with OK and Cancel (or a question): true when OK was chosen.
  virtual bool Confirm(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Inform(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Warn(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Error(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Modal QMessageBox boxes.
class MessageBoxPrompter final : public Prompter {
 public:
  bool Confirm(QWidget* parent, const QString& title, const QString& text) override;
  void Inform(QWidget* parent, const QString& title, const QString& text) override;
  void Warn(QWidget* parent, const QString& title, const QString& text) override;
  void Error(QWidget* parent, const QString& title, const QString& text) override;
};

// The prompter dialogs use unless given another.
Prompter& DefaultPrompter();

}  // namespace dorvex::ui
