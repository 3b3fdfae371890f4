#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>

#include "drive/atapi_device.h"
#include "engines/results/result_files.h"
#include "engines/results/saved_scan.h"
#include "system/settings_store.h"
#include "ui/main/disc_setup.h"
#include "ui/main/drive_source.h"
#include "ui/main/drive_work.h"
#include "ui/main/pages/page.h"
#include "ui/main/pages/test_page.h"
#include "ui/main/results/report_image.h"
#include "ui/main/results/save_types.h"
#include "ui/main/test_control.h"
#include "ui/main/user_dialogs.h"
#include "ui/main/window_placement.h"
#include "ui/main/window_settings.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace dorvex::ui {

class ErrorRatePage;
class GroovePage;
class PerformancePage;
class ScanPage;
class SplashWindow;

struct WindowOptions {
  DriveSource source;
  SettingsStore* store = nullptr;  // not owned; outlives the window
  UserDialogs dialogs;             // empty hooks open boxes
  bool splash = true;
  // Plays the scan-done sound; empty: through Qt Multimedia.
  std::function<void(const QString& file)> playSound;
  // A test at least this long that ends while the window is not active gets a desktop notice.
  qint64 longTestMs = 30000;
  // Where the tests' journals go, and unfinished ones are looked for (empty: no journals).
  std::filesystem::path journalFolder;
};

// The main window: the frame around the function pages (pages/). It keeps the drive choice and
// transport, the tool bar, menus and status bar and the page switch; it starts and stops the
// shown page's test, hands the page its test's events, and follows the disc in the tray.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(WindowOptions options, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Finds the drives and sets everything up. False when the user chose to quit at the
  // no-drive message; nothing is written then.
  bool Start();

  AtapiDevice* Device() const { return device_.get(); }
  const DiscSetup& CurrentDisc() const { return disc_; }
  // The page of the last test that was started (or recovered), none before the first.
  std::optional<Page> LastTest() const { return lastTestPage_; }
  // The same as a number: 0, 1, 2, or kNoPageNumber before the first test.
  int LastTestPage() const { return lastTestPage_ ? PageNumber(*lastTestPage_) : kNoPageNumber; }
  // A test runs, or a start waits for the drive's answer before it.
  bool TestRunning() const { return control_->Running() || startPending_; }
  bool DiscWatcherActive() const { return checkDisc_.isActive(); }
  // No command of the window's own is under way on the drive (looking at the disc, measuring
  // its size): every answer has reached the window.
  bool DriveIdle() const { return driveWork_->Idle(); }
  // The title (and tray tip) follow the running test: the window was minimised.
  bool TrayUpdatesActive() const { return updateTray_.isActive(); }

  // Operations of the window (also reached from menus and buttons).
  // Asks the drive about its disc off the window's thread; the pages follow the answer.
  void SetupForDisc();
  void SwitchDriver(TransportMode mode);
  void EnableControls();
  void DisableControls();
  void CheckDisc();  // one tick of the disc watcher (its answer comes later)
  // Starts the shown page's test (`perfKind`: which performance test).
  void StartTest(PerfTestKind perfKind = PerfTestKind::kAll);
  void StopTest();
  // The size button of a scan page: measures the disc off the window's thread.
  void CheckDiscSize(Page page);
  void SaveSettings();
  void ShowPage(Page page);
  // A page by its number from outside (--page N): 0 error rate, 1 ATIP/ADIP, 2 performance;
  // another number changes nothing.
  void ShowPage(int number);
  // The shown function page.
  Page ShownPage() const;
  // The tool bar's commands on the shown page's two charts.
  void CombineCharts();
  void SplitCharts();
  // "Save test result" (cmdSave): the report image or the data files of the last test.
  void SaveResult();
  // The report image of a page and its header lines below the caption and date; the number
  // forms take a page's number from outside (an empty image or no lines for another number).
  QImage ReportImage(Page page);
  std::vector<std::string> ReportLines(Page page);
  QImage ReportImage(int number);
  std::vector<std::string> ReportLines(int number);
  // Draws a saved CSV scan over the charts of a scan page, as "Overlay saved scan..." does with
  // the file chosen there (scan_overlay.cpp). `chart` numbers the charts whose menu asks, from
  // outside: 0 and 1 the error-rate page's, 2 and 3 the ATIP/ADIP page's; with another number,
  // or a page without results, the file goes to the page of its kind.
  void OverlayFile(int chart, const QString& file);
  // The same over a page's charts (the performance page: the file's page).
  void OverlayFile(Page page, const QString& file) { OverlayOn(page, file); }
  // The setup and thanks windows (cmdSetup, cmdThanks), modal.
  void OpenSetup();
  void OpenThanks();

 Q_SIGNALS:
  // A test has ended and the window is idle again.
  void TestFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Minimised: to the tray where there is one, with the progress in the title and tray tip.
  void changeEvent(QEvent* event) override;

 private:
  // Building the window.
  void BuildMenus();
  void BuildToolBar();
  void BuildPages();
  void BuildStatusBar();
  void ConnectControls();
  void SetIdle(bool idle);

  // Drives and transports.
  bool OpenDrives(TransportMode mode);
  // A drive object for `mode`, made on the drive work's thread (finding the drives asks each of
  // them and waits out a unit attention): the window keeps painting and its timers running
  // meanwhile, and the user's input waits until the drives are found.
  std::unique_ptr<AtapiDevice> OpenOffThread(TransportMode mode, std::string& error);
  void FillDriveList();
  void DriveChanged(int index);
  void UpdateDriverMenu();
  void AddVirtualDrive();
  void ShowDisc(DiscSetup disc);
  void ApplyDiscSetup();

  // Settings.
  void LoadSettings();

  // Pages.
  TestPage& PageAt(Page page) const { return *pages_[page]; }
  // The scan page (error rate or ATIP/ADIP) of a saved scan's kind; null for none.
  ScanPage* ScanPageOf(SavedScanKind kind) const;
  // Puts the window where it was (on a screen, fitting it), or centred on a first start.
  void Place(const StoredPlace& stored);

  // Tests.
  std::optional<std::string> ReadChoice(Page page, PerfTestKind perfKind, TestChoice& choice);
  // Asks before a test that writes the disc: false when the user declined; true when it may
  // start, with `recheck` set when the disc must be looked at again first.
  bool WriteConfirmed(const TestRequest& request, bool& recheck);
  // Starts the test the page's choices describe (they have been checked).
  void LaunchTest(const TestChoice& choice);
  void TestBegins(Page page);
  void TestDone();
  // At start-up: a scan a crash or a kill left unfinished is offered, and shown when wanted.
  void OfferRecovery();
  // "Overlay saved scan..." from a scan chart's menu: a saved CSV file over a scan page's two
  // charts (a page's menu entry takes it away again).
  void OverlaySavedScan(Page page);
  void OverlayOn(std::optional<Page> asked, const QString& file);
  void ShowStatus(const QString& text);
  void SetDiscStatus(const QString& text);
  // Opens the dialog behind a menu entry (cmdDiscInfo, cmdDriveInfo, cmdDiscLib, cmdRPC,
  // cmdBitSetting) for the selected drive.
  void OpenDialog(const QString& name);
  // Opens the update check window (update_entry.cpp).
  void CheckUpdate();
  void ShowSplash(bool atStartUp);
  void Tell(UserDialogs::Icon icon, const QString& text);

  // Tray, title and sound (window_tray.cpp).
  void BuildTray();
  void UpdateTray();  // tmrUpdateTray
  void RestoreFromTray();
  void ShowIdleTitle();
  void TestEndNotice(Page page);

  // Saving (results/window_save.cpp).
  FileResult WriteResult(Page page, SaveType type, const std::filesystem::path& file);
  std::vector<ReportChart> ReportCharts(Page page);

  WindowOptions options_;
  QString idleTitle_;
  // Used by one thread at a time: the drive work's jobs, a test's session, or this thread
  // while the work is idle and no test runs (menus that make the drive object again, dialogs).
  std::unique_ptr<AtapiDevice> device_;
  DriveWork* driveWork_ = nullptr;
  bool startPending_ = false;  // Start waits for the drive's answer
  WindowSettings settings_;
  DiscSetup disc_;
  bool starting_ = true;
  bool started_ = false;
  bool discSetUp_ = false;
  bool closeAfterTest_ = false;
  bool closeAfterDrive_ = false;  // closes once the drive has answered
  std::optional<Page> lastTestPage_;

  SplashWindow* splash_ = nullptr;
  QComboBox* drives_ = nullptr;         // cboDrives
  QTabWidget* functions_ = nullptr;     // pgFun: the pages' charts
  QTabWidget* settingsTabs_ = nullptr;  // pgSetting: the shown page's settings
  QTabWidget* statusTabs_ = nullptr;    // pgInfo: the shown page's live figures
  PageFrame frame_;                     // what the pages reach of the window
  ErrorRatePage* errorRate_ = nullptr;
  GroovePage* groove_ = nullptr;
  PerformancePage* performance_ = nullptr;
  PerPage<TestPage*> pages_;
  std::array<QLabel*, 3> panels_{};  // status bar panels 0, 1, 2
  QAction *startTest_ = nullptr, *stopTest_ = nullptr, *save_ = nullptr, *split_ = nullptr,
          *combine_ = nullptr, *setup_ = nullptr, *checkUpdate_ = nullptr;
  QAction *sgDriver_ = nullptr, *srDriver_ = nullptr;
  QTimer checkDisc_;  // tmrCheckDisc
  bool sizeCheckRunning_ = false;
  TestControl* control_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;  // null where the desktop has no tray
  QTimer updateTray_;
  QElapsedTimer testClock_;  // since the last start
};

}  // namespace dorvex::ui
