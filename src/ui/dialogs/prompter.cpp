#include "ui/dialogs/prompter.h"

#include <QMessageBox>

namespace dorvex::ui {

bool MessageBoxPrompter::Confirm(QWidget* parent, const QString& title, const QString& text) {
  return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Cancel) == QMessageBox::Ok;
}

void MessageBoxPrompter::Inform(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

void MessageBoxPrompter::Warn(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

void MessageBoxPrompter::Error(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::critical(parent, title, text);
}

Prompter& DefaultPrompter() {
  static MessageBoxPrompter prompter;
  return prompter;
}

}  // namespace dorvex::ui
