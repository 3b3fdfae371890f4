#pragma once

#include <QDialog>

#include "drive/atapi_device.h"
#include "ui/dialogs/prompter.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// TRPC: the drive's DVD region state (REPORT KEY) and the region change (SEND KEY). A change
// uses up one of the drive's few changes, so it is confirmed first with the changes left.
namespace dorvex::ui {

class TRPC final : public QDialog {
  Q_OBJECT

 public:
  explicit TRPC(AtapiDevice& dev, QWidget* parent = nullptr);

  void SetPrompter(Prompter& prompter) { prompter_ = &prompter; }

 public slots:
  void cmdQueryClick();
  void cmdSetRgnClick();

 private:
  void AddLine(const QString& line);
  void RunQuery();

  AtapiDevice& dev_;
  Prompter* prompter_;
  QPlainTextEdit* memStatus;
  QPushButton* cmdQuery;
  QComboBox* cboRgn;
  QPushButton* cmdSetRgn;
};

}  // namespace dorvex::ui
