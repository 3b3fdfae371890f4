#pragma once

#include <QString>
#include <optional>

#include "engines/session/test_request.h"

class QMessageBox;
class QWidget;

// The question the window asks before a test that writes the disc for real: the ATIP/ADIP scan
// that writes first, and the written transfer rate unless it is a simulation.
namespace dorvex::ui {

// True when the test of `request` records data on the disc (as its preparation will find:
// `request.writeTest` already counts a blank disc on the performance page).
bool WritesDisc(const TestRequest& request);

// The question naming the drive and the disc; nothing when the test does not write.
std::optional<QString> WriteQuestion(const TestRequest& request, const QString& drive,
                                     const QString& disc);

// The box that asks it: "Write" and "Cancel", Cancel the default (Enter and Esc both cancel).
QMessageBox* NewWriteConfirmationBox(QWidget* parent, const QString& question);

}  // namespace dorvex::ui
