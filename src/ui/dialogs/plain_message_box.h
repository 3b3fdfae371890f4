#pragma once

#include <QMessageBox>

// Message boxes whose text is shown as it is: the texts they carry come from outside (a
// drive's identity, a journal's fields, a file's name), and markup in them must show as the
// characters it is, never as a heading, a link or an image.
namespace dorvex::ui {

QMessageBox* NewPlainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QWidget* parent);
// Shows one and waits: the button pressed.
QMessageBox::StandardButton ShowPlainMessageBox(QMessageBox::Icon icon, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                QWidget* parent);

}  // namespace dorvex::ui
