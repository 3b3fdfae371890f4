#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/main/main_window.h"
#include "ui/main/qt_settings_store.h"

// A window on virtual drives with its settings in a temporary folder; the message boxes it
// would open are recorded, and its questions answered, by the fixture.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();

  // A window whose drives are the given virtual drive SPECs (virtual time `pace` times real
  // time; 0 as fast as possible), once it has described the disc.
  dorvex::ui::MainWindow* Open(const std::vector<std::string>& specs, double pace = 0.0);
  // A window on a source of the caller's.
  dorvex::ui::MainWindow* Open(dorvex::ui::DriveSource source);
  // Closes and destroys the window (its settings are written).
  void Close();

  template <typename T>
  T* Find(const QString& name) const {
    T* found = window_->findChild<T*>(name);
    if (found == nullptr) qFatal("no control %s", qPrintable(name));
    return found;
  }
  QString Panel(int index) const;
  // Scans LBAs 0 to `end` (hexadecimal) on the error-rate page and waits for the end; false
  // when the test has not ended within two minutes.
  bool ScanLbas(const QString& end);
  QString SettingsPath() const { return dir_.filePath("Dorvex.ini"); }
  dorvex::ui::QtSettingsStore& Store() { return *store_; }

  QStringList messages;                   // every box the window showed
  QStringList questions;                  // every question it asked
  bool answer = true;                     // the answer to them
  QStringList writeQuestions;             // every question before a test that writes the disc
  bool writeAnswer = false;               // its answer: Cancel unless a test says otherwise
  std::function<void()> whileWriteAsked;  // what happens while that question is open
  QStringList noDriveReasons;             // the no-drive messages
  std::vector<std::optional<std::string>> noDriveChoices;  // answers, in order; then quit
  std::optional<std::string> virtualDrivePick;
  QStringList inputs;                  // every input box: its prompt and starting value
  std::optional<QString> inputAnswer;  // the text typed there (nothing: cancelled)
  std::optional<uint32_t> colourPick;  // the colour chosen (nothing: cancelled)
  QStringList saveFilters;             // the save dialog's type list, when it was shown
  int saveDialogs = 0;                 // how often it was shown
  std::optional<dorvex::ui::UserDialogs::SaveChoice> saveChoice;  // nothing: cancelled
  std::optional<QString> soundPick;                               // nothing: cancelled
  std::optional<QString> scanPick;  // the saved scan chosen to overlay (nothing: cancelled)
  QStringList sounds;               // every sound played
  QStringList notices;              // every desktop notice
  qint64 longTestMs = 30000;        // a test this long ending unseen gets a notice
  std::string journalFolder;        // where tests are journalled (empty: nowhere)
  bool waitForDrive = true;         // Open returns once the disc is described (false: at once)

 private:
  QTemporaryDir dir_;
  std::unique_ptr<dorvex::ui::QtSettingsStore> store_;
  std::unique_ptr<dorvex::ui::MainWindow> window_;
};

// Back ends standing in for the machine's: the SG and SR transports each find the virtual drives
// of their SPECs (none for an empty list).
dorvex::ui::DriveSource TransportSource(const std::vector<std::string>& sg,
                                        const std::vector<std::string>& sr);
