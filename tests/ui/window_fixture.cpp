/*
 * Builds a main window for UI tests and takes it down again. Open points every dialog, sound and
 * notice of the window at the fixture's public fields, which record what the window showed and
 * hand back the answers set up in advance. It then starts and shows the window and, unless
 * waitForDrive is false, waits up to two minutes for the first look at the disc. Close and the
 * destructor destroy the window before syncing the store. TransportSource makes drive sources
 * whose SG and SR back ends hold virtual drives.
 */
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include "virtual/virtual_backend.h"

using namespace dorvex;
using namespace dorvex::ui;

WindowFixture::WindowFixture() : store_(std::make_unique<QtSettingsStore>(SettingsPath())) {}

WindowFixture::~WindowFixture() {
  Close();
}

MainWindow* WindowFixture::Open(const std::vector<std::string>& specs, double pace) {
  // No machine drives: only the virtual ones.
  return Open(DriveSource(specs, pace, [] { return Backends{}; }));
}

MainWindow* WindowFixture::Open(DriveSource source) {
  WindowOptions options;
  options.source = std::move(source);
  options.store = store_.get();
  options.splash = false;
  options.journalFolder = journalFolder;
  // The box's icon is dropped and only its text is kept, so tests match on wording alone.
  options.dialogs.show = [this](UserDialogs::Icon, const QString& text) { messages << text; };
  options.dialogs.ask = [this](const QString& text) {
    questions << text;
    return answer;
  };
  options.dialogs.confirmWrite = [this](const QString& question) {
    writeQuestions << question;
    if (whileWriteAsked) whileWriteAsked();
    return writeAnswer;
  };
  options.dialogs.noDrive = [this](const QString& reasons) -> std::optional<std::string> {
    noDriveReasons << reasons;
    // Choices are used front first, one per question. For {"no-such-profile", "dvd+r"} the first
    // answer is refused and the question is asked again, so two reasons are recorded. Once the
    // list is empty the answer is nothing, and Open then returns null.
    if (noDriveChoices.empty()) return std::nullopt;
    auto choice = noDriveChoices.front();
    noDriveChoices.erase(noDriveChoices.begin());
    return choice;
  };
  options.dialogs.pickVirtualDrive = [this] { return virtualDrivePick; };
  options.dialogs.input = [this](const QString&, const QString& prompt, const QString& value) {
    inputs << prompt + value;
    return inputAnswer;
  };
  options.dialogs.pickColour = [this](uint32_t) { return colourPick; };
  options.dialogs.pickSaveFile = [this](const QStringList& filters) {
    saveFilters = filters;
    ++saveDialogs;
    return saveChoice;
  };
  options.dialogs.pickSoundFile = [this](const QString&) { return soundPick; };
  options.dialogs.pickScanFile = [this] { return scanPick; };
  options.dialogs.notify = [this](const QString& text) { notices << text; };
  options.playSound = [this](const QString& file) { sounds << file; };
  options.longTestMs = longTestMs;
  window_ = std::make_unique<MainWindow>(std::move(options));
  // A window that fails to start is never shown, and the fixture still owns it.
  if (!window_->Start()) return nullptr;
  window_->show();
  // The first look at the disc runs off the window's thread: the window is ready once it has
  // answered.
  if (waitForDrive && !QTest::qWaitFor([this] { return window_->DriveIdle(); }, 120000)) {
    return nullptr;
  }
  return window_.get();
}

void WindowFixture::Close() {
  if (!window_) return;
  window_->close();
  // A look at the disc under way is stopped first; the window closes once it has returned.
  if (!window_->TestRunning() &&
      !QTest::qWaitFor([this] { return !window_->isVisible(); }, 10000)) {
    qWarning("the window did not close");
  }
  // The window is destroyed before Sync, so the settings it writes at close reach the file.
  window_.reset();
  store_->Sync();
}

bool WindowFixture::ScanLbas(const QString& end) {
  Find<QRadioButton>("optLBAMode0")->setChecked(true);
  Find<QLineEdit>("txtLBAS0")->setText("0");
  Find<QLineEdit>("txtLBAE0")->setText(end);
  Find<QAction>("cmdStartTest")->trigger();
  QElapsedTimer timer;
  timer.start();
  while (window_->TestRunning() && timer.elapsed() < 120000) QTest::qWait(20);
  // The short wait lets events queued at the test's end run before the result is read.
  QTest::qWait(50);
  return !window_->TestRunning();
}

QString WindowFixture::Panel(int index) const {
  return Find<QLabel>(QString("sbarPanel%1").arg(index))->text();
}

DriveSource TransportSource(const std::vector<std::string>& sg,
                            const std::vector<std::string>& sr) {
  // The factory keeps its own copies of both lists, so it can run again on each later search for
  // drives.
  return DriveSource({}, 0.0, [sg, sr] {
    Backends backends;
    std::string error;
    if (!sg.empty()) backends.addressBased = MakeVirtualBackend(sg, 0.0, error);
    if (!sr.empty()) backends.handleBased = MakeVirtualBackend(sr, 0.0, error);
    return backends;
  });
}
