#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>

#include "drive/commands/tray.h"
#include "system/os_info.h"
#include "ui/main/pages/error_rate_page.h"
#include "ui/main/pages/groove_page.h"
#include "ui/main/pages/performance_page.h"
#include "ui/main/qt_settings_store.h"
#include "ui/main/splash_window.h"

namespace dorvex::ui {

namespace {

constexpr int kCheckDiscMs = 2000;

// A drive object made off the window's thread, or the reason there is none.
struct OpenedDrives {
  std::unique_ptr<AtapiDevice> device;
  std::string error;
};

QString NoDriveReasons(const AtapiDevice* dev) {
  QString text = "No Drive Detected!\n\n";
  if (dev != nullptr && dev->AddressBasedLoadError()) {
    text += QString::fromStdString(dev->AddressBasedLoadError()->caption + ": " +
                                   dev->AddressBasedLoadError()->text) +
            "\n\n";
  }
  text +=
      "Dorvex reaches drives through the SCSI generic driver (/dev/sg*) or the block devices "
      "(/dev/sr*). On Linux a drive is missing when:\n"
      "  - the generic driver is not loaded (sudo modprobe sg);\n"
      "  - your user may not open the devices: join the cdrom group (sudo usermod -aG cdrom "
      "$USER, then log in again) or add a udev rule (see docs/linux-permissions.md);\n"
      "  - no drive is connected or powered.\n\n"
      "You can open a virtual drive instead, with a disc of its library or a JSON profile.";
  return text;
}

}  // namespace

MainWindow::MainWindow(WindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  setObjectName("frmMain");
  idleTitle_ =
      QString("Dorvex v%1 - Designed by Ardo").arg(QString::fromStdString(OSInfo::FileVersion()));
  setWindowTitle(idleTitle_);
  setMinimumWidth(200);
  BuildMenus();
  BuildToolBar();
  BuildPages();
  BuildStatusBar();
  BuildTray();
  driveWork_ = new DriveWork(this);
  connect(driveWork_, &DriveWork::StatusText, this, &MainWindow::ShowStatus);
  PerPage<PageViews> views;
  for (const Page page : kPages) views[page] = PageAt(page).Views();
  control_ = new TestControl(views, this);
  frame_.control = control_;
  control_->KeepJournals(options_.journalFolder);
  connect(control_, &TestControl::StatusText, this, &MainWindow::ShowStatus);
  connect(control_, &TestControl::Testing, this, &MainWindow::TestBegins);
  connect(control_, &TestControl::Finished, this, &MainWindow::TestDone);
  ConnectControls();
  options_.dialogs.FillDefaults(this, &settings_.lastFolder);
  checkDisc_.setObjectName("tmrCheckDisc");
  checkDisc_.setInterval(kCheckDiscMs);
  connect(&checkDisc_, &QTimer::timeout, this, &MainWindow::CheckDisc);
  // A first start: room for the charts beside the panes, in units of the font, centred on the
  // screen and no larger than it.
  Place({});
}

MainWindow::~MainWindow() {
  // A test still running (the window destroyed without a close) stops before the drive goes.
  delete control_;
  control_ = nullptr;
  // So does a look at the disc (stopped, its answer dropped).
  delete driveWork_;
  driveWork_ = nullptr;
}

bool MainWindow::Start() {
  starting_ = true;
  if (options_.splash) ShowSplash(true);
  const TransportMode mode = options_.store && LoadTransportSetting(*options_.store) != 0
                                 ? TransportMode::Spti
                                 : TransportMode::AspiPreferred;
  if (!OpenDrives(mode)) {
    if (splash_ != nullptr) splash_->hide();
    return false;
  }
  FillDriveList();
  drives_->setCurrentIndex(0);
  DriveChanged(0);
  LoadSettings();
  EnableControls();
  UpdateDriverMenu();
  checkDisc_.start();
  starting_ = false;
  started_ = true;
  if (splash_ != nullptr) splash_->StartTimer();
  OfferRecovery();
  return true;
}

bool MainWindow::OpenDrives(TransportMode mode) {
  for (;;) {
    std::string error;
    device_ = options_.source.Open(mode, error);
    if (device_ && device_->DriveCount() == 0 && mode != TransportMode::Spti) {
      // A second, quiet try through the block devices.
      device_ = options_.source.Open(TransportMode::Spti, error);
    }
    if (!device_) {
      Tell(UserDialogs::Icon::kError, QString::fromStdString("Virtual drive: " + error));
      return false;
    }
    if (device_->DriveCount() > 0) break;
    const auto spec = options_.dialogs.noDrive(NoDriveReasons(device_.get()));
    if (!spec) return false;
    if (!options_.source.AddVirtualDrive(*spec, error)) {
      Tell(UserDialogs::Icon::kError, QString::fromStdString("Virtual drive: " + error));
    }
  }
  device_->ThrowOnError = false;
  device_->KeepHistory = false;
  return true;
}

std::unique_ptr<AtapiDevice> MainWindow::OpenOffThread(TransportMode mode, std::string& error) {
  std::optional<OpenedDrives> opened;
  QEventLoop wait;
  driveWork_->RunUnbound<OpenedDrives>(
      [source = options_.source, mode] {
        OpenedDrives o;
        o.device = source.Open(mode, o.error);
        return o;
      },
      [&opened, &wait](OpenedDrives o) {
        opened = std::move(o);
        wait.quit();
      });
  // The answer is delivered through this thread's events, never before the loop runs.
  if (!opened) wait.exec(QEventLoop::ExcludeUserInputEvents);
  error = std::move(opened->error);
  return std::move(opened->device);
}

void MainWindow::FillDriveList() {
  const QSignalBlocker block(drives_);
  drives_->clear();
  for (uint16_t i = 0; i < device_->DriveCount(); ++i) {
    const DriveRecord* record = device_->DriveAt(i);
    if (record == nullptr) continue;
    drives_->addItem(QString::fromStdString(FormatDriveEntry(*record)), i);
  }
}

void MainWindow::DriveChanged(int entry) {
  if (!device_ || entry < 0) return;
  // Opening the drive changes what this thread reads of the drive object (its transport, the
  // drive chosen): not while a job uses it.
  if (!driveWork_->Idle()) {
    return driveWork_->WhenIdle([this] { DriveChanged(drives_->currentIndex()); });
  }
  // A drive that cannot be opened leaves the window as it was.
  if (!device_->SelectDrive(drives_->itemData(entry).toUInt())) return;
  SetupForDisc();
}

void MainWindow::SetupForDisc() {
  if (!device_) return;
  SetDiscStatus("");
  driveWork_->Run<std::optional<DiscSetup>>(
      *device_,
      [](const DriveJob& job) -> std::optional<DiscSetup> {
        if (job.dev.CurrentIndex() < 0) return NoDiscSetup();
        DiscSetup disc = DescribeDisc(job.dev, &job.stop);
        if (job.Stopped()) return std::nullopt;
        return disc;
      },
      [this](std::optional<DiscSetup> disc) {
        if (disc) {
          ShowDisc(std::move(*disc));
        } else {
          // Not described: the disc watcher looks again.
          discSetUp_ = false;
        }
      });
}

void MainWindow::ShowDisc(DiscSetup disc) {
  disc_ = std::move(disc);
  ApplyDiscSetup();
  SetDiscStatus(QString::fromStdString(disc_.DiscStatus()));
  discSetUp_ = true;
}

void MainWindow::ApplyDiscSetup() {
  for (const Page page : kPages) PageAt(page).ShowDisc(disc_);
}

void MainWindow::SwitchDriver(TransportMode mode) {
  if (!device_ || TestRunning()) return;
  // The drive object goes away: once the drive has answered the window's last question.
  if (!driveWork_->Idle()) return driveWork_->WhenIdle([this, mode] { SwitchDriver(mode); });
  const bool wantSg = mode != TransportMode::Spti;
  if (wantSg == device_->UsesAddressBased()) return;
  if (wantSg && !device_->AddressBasedAvailable()) return;
  ShowStatus("Switching driver ...");
  std::string error;
  auto next = OpenOffThread(mode, error);
  if (!next || next->DriveCount() == 0) {
    // Nothing found: the window stays with the drives it has.
    const QString from = QString::fromStdString(device_->DriverName());
    const QString to = wantSg ? "SG" : "SR";
    Tell(UserDialogs::Icon::kError,
         NoDriveReasons(next.get()) +
             QString("\n\nThe %1 driver finds no drive; Dorvex stays with %2.").arg(to, from));
    ShowStatus("");
    UpdateDriverMenu();
    return;
  }
  device_.reset();
  device_ = std::move(next);
  device_->ThrowOnError = false;
  device_->KeepHistory = false;
  FillDriveList();
  drives_->setCurrentIndex(0);
  DriveChanged(0);
  UpdateDriverMenu();
  ShowStatus("Done.");
}

void MainWindow::UpdateDriverMenu() {
  if (!device_) return;
  panels_[2]->setText(QString::fromStdString("Driver : " + device_->DriverName()));
  sgDriver_->setEnabled(device_->AddressBasedAvailable());
  srDriver_->setEnabled(true);
  sgDriver_->setChecked(device_->UsesAddressBased());
  srDriver_->setChecked(!device_->UsesAddressBased());
}

void MainWindow::AddVirtualDrive() {
  if (TestRunning()) return;
  if (!driveWork_->Idle()) return driveWork_->WhenIdle([this] { AddVirtualDrive(); });
  const auto spec = options_.dialogs.pickVirtualDrive();
  if (!spec) return;
  std::string error;
  if (!options_.source.AddVirtualDrive(*spec, error)) {
    Tell(UserDialogs::Icon::kError, QString::fromStdString("Virtual drive: " + error));
    return;
  }
  // The drive object is made again with the new drive in its list.
  const TransportMode mode =
      device_ && !device_->UsesAddressBased() ? TransportMode::Spti : TransportMode::AspiPreferred;
  auto next = OpenOffThread(mode, error);
  if (!next) {
    Tell(UserDialogs::Icon::kError, QString::fromStdString("Virtual drive: " + error));
    return;
  }
  device_ = std::move(next);
  device_->ThrowOnError = false;
  device_->KeepHistory = false;
  FillDriveList();
  const int last = drives_->count() - 1;
  drives_->setCurrentIndex(last);
  DriveChanged(last);
  UpdateDriverMenu();
}

namespace {

// What one tick of the disc watcher found.
struct TrayLook {
  bool trayOpen = false;
  std::optional<DiscSetup> disc;  // looked at again: the tray was closed since
};

}  // namespace

void MainWindow::CheckDisc() {
  checkDisc_.stop();
  // Never while a test or a dialog uses the drive: their commands must not interleave.
  if (TestRunning() || sizeCheckRunning_) return;
  if (QApplication::activeModalWidget() != nullptr || !device_ || !driveWork_->Idle()) {
    checkDisc_.start();
    return;
  }
  const bool setUp = discSetUp_;
  driveWork_->Run<TrayLook>(
      *device_,
      [setUp](const DriveJob& job) {
        TrayLook look;
        if (job.dev.CurrentIndex() < 0) return look;  // no drive selected: nothing to see
        look.trayOpen = TrayOpen(job.dev);
        if (!look.trayOpen && !setUp) {
          job.status("Detecting disc type ...");
          look.disc = DescribeDisc(job.dev, &job.stop);
          if (job.Stopped()) look.disc.reset();
        }
        return look;
      },
      [this](TrayLook look) {
        if (look.trayOpen) {
          discSetUp_ = false;
          ShowStatus("Tray ejected.");
          SetDiscStatus("");
        } else if (look.disc) {
          ShowDisc(std::move(*look.disc));
          ShowStatus("Ready");
        }
        if (!TestRunning() && !sizeCheckRunning_) checkDisc_.start();
      });
}

void MainWindow::SetIdle(bool idle) {
  for (QAction* a : {startTest_, save_, combine_, split_, setup_, checkUpdate_})
    a->setEnabled(idle);
  stopTest_->setEnabled(!idle);
  // The status pane stays enabled so the live figures read clearly; of the function pages only
  // the tabs lock, so the charts stay readable.
  const QList<QWidget*> locked{menuBar(), settingsTabs_, functions_->tabBar(), drives_};
  for (QWidget* w : locked) w->setEnabled(idle);
}

void MainWindow::EnableControls() {
  SetIdle(true);
  ShowIdleTitle();
  checkDisc_.start();
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void MainWindow::DisableControls() {
  checkDisc_.stop();
  SetIdle(false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!driveWork_->Idle() && !control_->Running() && !sizeCheckRunning_) {
    // A look at the disc is under way: it stops, and the window closes once it has.
    event->ignore();
    checkDisc_.stop();
    startPending_ = false;  // a start that waited for the answer does not follow
    driveWork_->Stop();
    if (!closeAfterDrive_) {
      closeAfterDrive_ = true;
      driveWork_->WhenIdle([this] { close(); });
    }
    return;
  }
  if (control_->Running() || sizeCheckRunning_) {
    event->ignore();
    if (closeAfterTest_) return;
    if (options_.dialogs.ask("A test is running.\n\nStop it and close Dorvex?")) {
      // Closes when the worker has ended, so nothing it uses goes away under it.
      closeAfterTest_ = true;
      StopTest();
    }
    return;
  }
  checkDisc_.stop();
  if (started_) SaveSettings();
  if (splash_ != nullptr) splash_->hide();
  event->accept();
}

void MainWindow::ShowStatus(const QString& text) {
  panels_[0]->setText(text);
  panels_[0]->repaint();
}

void MainWindow::SetDiscStatus(const QString& text) {
  panels_[1]->setText(text);
  panels_[1]->repaint();
}

void MainWindow::Tell(UserDialogs::Icon icon, const QString& text) {
  options_.dialogs.show(icon, text);
}

void MainWindow::ShowSplash(bool atStartUp) {
  if (splash_ == nullptr) splash_ = new SplashWindow(this);
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  splash_->adjustSize();
  splash_->move(screen.center() - splash_->rect().center());
  splash_->show();
  splash_->raise();
  if (atStartUp) {
    QApplication::processEvents();
  } else {
    splash_->StartTimer();
  }
}

}  // namespace dorvex::ui
