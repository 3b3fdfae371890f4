#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/info/info_row.h"
#include "system/settings_store.h"
#include "ui/dialogs/prompter.h"
#include "ui/dialogs/window_size.h"

class QHBoxLayout;
class QPushButton;
class QTableWidget;

// What the disc information, drive information and supported media dialogs share: "Query"
// and "Copy to Clipboard" above a grid of rows, the size kept in the settings.
namespace dorvex::ui {

struct GridLayout {
  const char* objectName;  // "DiscInfo"
  const char* caption;     // "DiscInfo"
  QSize clientSize;        // 497 x 391
  std::vector<int> columnWidths;
  int gridTop;  // pixels from the top of the client area
  SizeKeys sizeKeys;
};

class InfoGridDialog : public QDialog {
  Q_OBJECT

 public:
  InfoGridDialog(AtapiDevice& dev, SettingsStore& settings, const GridLayout& layout,
                 QWidget* parent = nullptr);
  ~InfoGridDialog() override;

  // Message boxes go through `prompter` (tests answer in place of the user).
  void SetPrompter(Prompter& prompter) { prompter_ = &prompter; }

  // The rows shown, as the copy takes them.
  const std::vector<InfoRow>& Rows() const { return rows_; }

 public slots:
  void cmdQueryClick();
  void cmdCopyClick();

 protected:
  // Fills the grid for the drive; the grid is empty when this is called.
  virtual void Query() = 0;
  // Replaces the grid's rows. `extra` holds a third column per row where the grid has one.
  void ShowRows(std::vector<InfoRow> rows, const QStringList& extra = {});
  AtapiDevice& Device() { return dev_; }
  Prompter& Prompts() { return *prompter_; }
  QHBoxLayout* Buttons() { return buttons_; }
  QPushButton* cmdQuery;
  QPushButton* cmdCopy;
  QTableWidget* grdInfo;

 private:
  AtapiDevice& dev_;
  SettingsStore& settings_;
  SizeKeys sizeKeys_;
  Prompter* prompter_;
  QHBoxLayout* buttons_;
  std::vector<InfoRow> rows_;
};

}  // namespace dorvex::ui
