/*
 * Builds message boxes whose format is switched to plain text before any text is set, so markup in
 * the text shows as literal characters.
 */
#include "ui/dialogs/plain_message_box.h"

#include <memory>

namespace dorvex::ui {

QMessageBox* NewPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QWidget* parent) {
  // Created with an empty text so the caller's text is only ever set after the format is fixed.
  auto* box = new QMessageBox(icon, title, QString(), buttons, parent);
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  return box;
}

QMessageBox::StandardButton ShowPlainMessageBox(QMessageBox::Icon icon, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                QWidget* parent) {
  // unique_ptr deletes the box once exec returns, even when it has a parent.
  const std::unique_ptr<QMessageBox> box(NewPlainMessageBox(icon, title, text, buttons, parent));
  if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
  // exec returns the pressed standard button as an int.
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

}  // namespace dorvex::ui
