#pragma once

#include <QDialog>
#include <optional>

#include "drive/atapi_device.h"
#include "drive/info/booktype_query.h"
#include "ui/dialogs/prompter.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

// TBitSetting: the book type a drive records on DVD+R/+RW discs. " Query" reads the disc and
// the drive's setting, " Change" stores a new setting for later recordings, " Write Now !"
// rewrites the book type of the DVD+RW queried (asked first; a swapped disc needs a new Query).
namespace dorvex::ui {

class TBitSetting final : public QDialog {
  Q_OBJECT

 public:
  explicit TBitSetting(AtapiDevice& dev, QWidget* parent = nullptr);

  void SetPrompter(Prompter& prompter) { prompter_ = &prompter; }

 public slots:
  void cmdQueryClick();
  void cmdSaveClick();
  void cmdChangeNowClick();
  void cmdExitClick();

 private:
  // Writes a status message and lets it show before the next command starts.
  void Status(const QString& text);
  // Forgets the query: nothing can be changed until the next one.
  void DisableChanges();
  // Enables what the last query allows (nothing while `busy`).
  void ShowChangeControls(bool busy = false);
  void RunQuery();

  AtapiDevice& dev_;
  Prompter* prompter_;
  std::optional<BooktypeQuery> queried_;  // the last Query that allowed a change
  QPushButton* cmdExit;
  QLineEdit* txtDiscType;
  QLineEdit* txtBookType;
  QComboBox* cboBookTypeTo;
  QPushButton* cmdChangeNow;
  QPushButton* cmdSave;
  QPushButton* cmdQuery;
  QStatusBar* Sbar;
};

}  // namespace dorvex::ui
