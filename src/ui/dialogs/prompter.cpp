/*
 * Implements the prompter with modal plain-text message boxes; DefaultPrompter hands every dialog
 * the same instance.
 */
#include "ui/dialogs/prompter.h"

#include "ui/dialogs/plain_message_box.h"

namespace dorvex::ui {

bool MessageBoxPrompter::Confirm(QWidget* parent, const QString& title, const QString& text) {
  // Cancel is the default button, so Enter declines; only OK returns true, and Escape or closing
  // the box returns false.
  return ShowPlainMessageBox(QMessageBox::Question, title, text,
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
                             parent) == QMessageBox::Ok;
}

void MessageBoxPrompter::Inform(QWidget* parent, const QString& title, const QString& text) {
  ShowPlainMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton,
                      parent);
}

void MessageBoxPrompter::Warn(QWidget* parent, const QString& title, const QString& text) {
  ShowPlainMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton,
                      parent);
}

void MessageBoxPrompter::Error(QWidget* parent, const QString& title, const QString& text) {
  ShowPlainMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton,
                      parent);
}

Prompter& DefaultPrompter() {
  // A function-local static, built on first use and shared; it holds no state.
  static MessageBoxPrompter prompter;
  return prompter;
}

}  // namespace dorvex::ui
