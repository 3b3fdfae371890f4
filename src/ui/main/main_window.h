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
#include "system/settings_store.h"
#include "ui/main/disc_setup.h"
#include "ui/main/drive_source.h"
#include "ui/main/drive_work.h"
#include "ui/main/results/report_image.h"
#include "ui/main/results/save_types.h"
#include "ui/main/settings_panes.h"
#include "ui/main/status_panes.h"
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

class ChartView;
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

// The main window: drive choice and transport, the three function pages with their settings and
// status panes, the tool bar, menus and status bar; it starts and stops tests and follows the
// disc in the tray.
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
  int LastTestPage() const { return lastTestPage_; }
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
  void StartTest(int perfKind = 0);
  void StopTest();
  void CheckDiscSize(int page);
  void SaveSettings();
  // Shows function page 0 (error rate), 1 (ATIP/ADIP) or 2 (performance).
  void ShowPage(int page);
  // Rebuilds one chart of page 0 or 1 from the page's samples (first: the upper chart).
  void RedrawChart(int page, bool first);
  // The tool bar's commands on the shown page's two charts.
  void CombineCharts();
  void SplitCharts();
  // "Save test result" (cmdSave): the report image or the data files of the last test.
  void SaveResult();
  // The report image of a page and its header lines below the caption and date.
  QImage ReportImage(int page);
  std::vector<std::string> ReportLines(int page);
  // Draws a saved CSV scan over the charts of chart 0 to 3's page, as "Overlay saved scan..."
  // does with the file chosen there (scan_overlay.cpp).
  void OverlayFile(int chart, const QString& file);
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
  void BuildChartMenus();
  void ApplyChartChoices();
  void ConnectControls();
  void SetIdle(bool idle);

  // Drives and transports.
  bool OpenDrives(TransportMode mode);
  void FillDriveList();
  void DriveChanged(int index);
  void UpdateDriverMenu();
  void AddVirtualDrive();
  void ShowDisc(DiscSetup disc);
  void ApplyDiscSetup();

  // Settings.
  void LoadSettings();
  // Puts the window where it was (on a screen, fitting it), or centred on a first start.
  void Place(const StoredPlace& stored);
  void SpeedChanged(int page);

  // Tests.
  std::optional<std::string> ReadChoice(int page, int perfKind, TestChoice& choice);
  // Asks before a test that writes the disc: false when the user declined; true when it may
  // start, with `recheck` set when the disc must be looked at again first.
  bool WriteConfirmed(const TestRequest& request, bool& recheck);
  // Starts the test the page's choices describe (they have been checked).
  void LaunchTest(const TestChoice& choice);
  void TestBegins(int page);
  void TestDone();
  void ShowMaxima(int page, const TestResults& results);
  void RemoveSpike();
  // `wholeRange`: the scan ran to its end (a part of a disc proves no pass).
  void ShowVerdict(const TestResults& results, bool wholeRange);
  // At start-up: a scan a crash or a kill left unfinished is offered, and shown when wanted.
  void OfferRecovery();
  // "Overlay saved scan..." from chart 0 to 3's menu: a saved CSV file over a scan page's two
  // charts; "Remove overlay" takes it away again.
  void OverlaySavedScan(int chart);
  void RemoveOverlay(int page);
  // A test of a CD (`dvd` false) or a DVD shows on `page`: an overlay of the other kind goes.
  void KeepOverlayFor(int page, bool dvd);
  void UpdateOverlayEntries();
  // "Delete the highest value" on chart 0 or 1, with the page's figures following it.
  void DeleteHighest(int chart);
  uint32_t* LineColour(int chart);
  BarColours ColoursOf(int page) const;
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
  void TestEndNotice(int page);

  // Saving (results/window_save.cpp).
  FileResult WriteResult(int page, SaveType type, const std::filesystem::path& file);
  std::vector<ReportChart> ReportCharts(int page);
  // Which lists the error-rate page's results fill.
  ErrorRateLayout ShownLayout() const;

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
  int lastTestPage_ = 127;

  SplashWindow* splash_ = nullptr;
  QComboBox* drives_ = nullptr;              // cboDrives
  QTabWidget* functions_ = nullptr;          // pgFun
  std::array<ChartView*, 5> charts_{};       // chBLER1, chBLER2, chATIP1, chATIP2, chPERF
  std::array<QMenu*, 4> chartMenus_{};       // mnuPopC10, mnuPopC20, mnuPopC11, mnuPopC21
  std::array<QAction*, 4> removeOverlay_{};  // cmdRemoveOverlayC10 ... C21
  std::array<bool, 2> overlayDvd_{};         // the kind of disc each scan page's overlay is of
  SettingsPanes settingsPanes_;
  StatusPanes statusPanes_;
  std::array<QLabel*, 3> panels_{};  // status bar panels 0, 1, 2
  QAction *startTest_ = nullptr, *stopTest_ = nullptr, *save_ = nullptr, *split_ = nullptr,
          *combine_ = nullptr, *setup_ = nullptr, *checkUpdate_ = nullptr;
  QAction *aspiDriver_ = nullptr, *sptiDriver_ = nullptr;
  QTimer checkDisc_;  // tmrCheckDisc
  bool sizeCheckRunning_ = false;
  TestControl* control_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;  // null where the desktop has no tray
  QTimer updateTray_;
  QElapsedTimer testClock_;  // since the last start
};

}  // namespace dorvex::ui
