// The main window driven by control name: start-up, drives and transports, the disc watcher,
// refused starts and the stored choices.
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "drive/commands/tray.h"
#include "ui/charts/chart_view.h"
#include "virtual/virtual_backend.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

// "(k) description" of a CD kind (below 15).
bool IsCdStatus(const QString& text) {
  return QRegularExpression("^\\(([2-9]|1[0-4])\\) .+\\[").match(text).hasMatch();
}

// The longest a window may go without a turn of its event loop (see
// SlowDriveKeepsTheWindowAnswering). A window that waited for the drive would stand still for
// the whole 2 s; idle it answers within a few tens of milliseconds, and the bound leaves room
// for a loaded machine running the sanitized build with several tests at once.
constexpr qint64 kAnswerMs = 400;

// The longest time between two ticks of a 5 ms timer until `done`; a minute when it never is.
qint64 LongestGap(const std::function<bool()>& done) {
  QElapsedTimer since;
  qint64 longest = 0;
  QTimer ticks;
  ticks.setInterval(5);
  QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
  since.start();
  ticks.start();
  const bool ended = QTest::qWaitFor(done, 60000);
  ticks.stop();
  return ended ? std::max(longest, since.elapsed()) : 60000;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The about window and the caption name the version the package is built with.
  void AboutShowsThePackageVersion() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    f.Find<QAction>("cmdAbout")->trigger();
    auto* splash = f.Find<QWidget>("Splash");
    QVERIFY(splash->isVisible());
    QCOMPARE(f.Find<QLabel>("lblVer")->text(), QString(DORVEX_PACKAGE_VERSION));
    QVERIFY(w->windowTitle().startsWith(QString("Dorvex v") + DORVEX_PACKAGE_VERSION + " "));
  }

  void StartUpListsTheDrivesAndSetsUpTheFirstDisc() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r", "dvd+r-dl"});
    QVERIFY(w != nullptr);
    QVERIFY(w->windowTitle().startsWith("Dorvex v"));
    QVERIFY(w->windowTitle().endsWith(" - Designed by Ardo"));
    auto* drives = f.Find<QComboBox>("cboDrives");
    QCOMPARE(drives->count(), 2);
    QCOMPARE(drives->currentIndex(), 0);
    // "%2d-%d-%d-%d %-4s%24s %4s" in the system's fixed font.
    QVERIFY(QRegularExpression("^ 9-0-0-0 vd0 .{24} .{4}$").match(drives->itemText(0)).hasMatch());
    QVERIFY(QRegularExpression("^10-0-0-0 vd1 ").match(drives->itemText(1)).hasMatch());
    // Columns that line up: every character of the list has the same advance.
    const QFontMetrics listMetrics(drives->font());
    QCOMPARE(listMetrics.horizontalAdvance("iiii"), listMetrics.horizontalAdvance("MMMM"));
    QCOMPARE(listMetrics.horizontalAdvance("    "), listMetrics.horizontalAdvance("0-0-"));
    QVERIFY(IsCdStatus(f.Panel(1)));
    QVERIFY(f.Panel(2).startsWith("Driver : S"));
    QCOMPARE(f.Find<QComboBox>("cboSpeed0")->count(), 12);
    QCOMPARE(f.Find<QLabel>("lblStatusC10")->text(), QString("C1"));
    QCOMPARE(f.Find<ChartView>("chATIP1")->Title(), QString("ATER %"));
    QVERIFY(!f.Find<QPushButton>("cmdLTLSeek")->isEnabled());
    QCOMPARE(w->LastTestPage(), 127);
    QVERIFY(f.Find<QAction>("cmdStartTest")->isEnabled());
    QVERIFY(!f.Find<QAction>("cmdStopTest")->isEnabled());
    QVERIFY(f.messages.isEmpty());

    // Another drive: its disc, once the drive has answered, sets the pages up.
    drives->setCurrentIndex(1);
    QTRY_COMPARE(f.Panel(1).left(5), QString("(21) "));  // DVD+R DL
    QCOMPARE(f.Find<QComboBox>("cboSpeed0")->count(), 8);
    QCOMPARE(f.Find<QLabel>("lblStatusC10")->text(), QString("PI"));
    QCOMPARE(f.Find<ChartView>("chBLER2")->Title(), QString("PIF"));
    QCOMPARE(f.Find<ChartView>("chPERF")->Title(), QString("DVD Transfer Rate"));
    QVERIFY(f.Find<QPushButton>("cmdLTLSeek")->isEnabled());
  }

  void NoDriveOffersAVirtualDriveOrQuits() {
    {
      WindowFixture f;
      QVERIFY(f.Open(std::vector<std::string>{}) == nullptr);  // the user quits
      QCOMPARE(f.noDriveReasons.size(), 1);
      const QString reasons = f.noDriveReasons.first();
      QVERIFY(reasons.startsWith("No Drive Detected!"));
      QVERIFY(reasons.contains("modprobe sg"));
      QVERIFY(reasons.contains("cdrom group"));
      QVERIFY(reasons.contains("docs/linux-permissions.md"));
      f.Close();
      QVERIFY(!QFile::exists(f.SettingsPath()));  // nothing written
    }
    WindowFixture f;
    f.noDriveChoices = {std::string("no-such-profile"), std::string("dvd+r")};
    MainWindow* w = f.Open(std::vector<std::string>{});
    QVERIFY(w != nullptr);
    QCOMPARE(f.messages.size(), 1);  // the SPEC not understood, then asked again
    QVERIFY(f.messages.first().startsWith("Virtual drive: "));
    QCOMPARE(f.noDriveReasons.size(), 2);
    QCOMPARE(f.Find<QComboBox>("cboDrives")->count(), 1);
    QVERIFY(f.Panel(1).startsWith("(20) "));  // DVD+R
  }

  void VirtualDriveMenuEntryAddsADrive() {
    WindowFixture f;
    f.Open({"cd-r"});
    f.virtualDrivePick = "dvd-rom:cd-rw";
    f.Find<QAction>("cmdVirtualDrive")->trigger();
    auto* drives = f.Find<QComboBox>("cboDrives");
    QCOMPARE(drives->count(), 2);
    QCOMPARE(drives->currentIndex(), 1);
    f.virtualDrivePick.reset();  // cancelled: nothing changes
    f.Find<QAction>("cmdVirtualDrive")->trigger();
    QCOMPARE(drives->count(), 2);
  }

  void MenuEntriesOpenTheDialogsForTheSelectedDrive() {
    WindowFixture f;
    MainWindow* w = f.Open({"dvd+r-dl"});
    const struct {
      const char* action;
      const char* dialog;  // its class
    } cases[] = {{"cmdDiscInfo", "dorvex::ui::TDiscInfo"},
                 {"cmdDriveInfo", "dorvex::ui::TDriveInfo"},
                 {"cmdDiscLib", "dorvex::ui::TDiscLib"},
                 {"cmdRPC", "dorvex::ui::TRPC"},
                 {"cmdBitSetting", "dorvex::ui::TBitSetting"}};
    for (const auto& c : cases) {
      // The pages are set up again after each dialog, off the window's thread: a dialog asked
      // for meanwhile opens once that is done.
      QTRY_VERIFY(w->DriveIdle());
      QString opened;
      bool watcherOff = false;
      QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        opened = modal->metaObject()->className();
        watcherOff = !w->DiscWatcherActive();
        modal->close();
      });
      f.Find<QAction>(c.action)->trigger();
      QCOMPARE(opened, QString(c.dialog));
      QVERIFY(watcherOff);              // no watcher commands under a dialog
      QVERIFY(w->DiscWatcherActive());  // and it runs again afterwards
    }
    // The disc information is queried as the dialog opens.
    QTRY_VERIFY(w->DriveIdle());
    int rows = 0;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      auto* grid = modal->findChild<QTableWidget*>("grdInfo");
      rows = grid != nullptr ? grid->rowCount() : -1;
      modal->close();
    });
    f.Find<QAction>("cmdDiscInfo")->trigger();
    QVERIFY(rows > 5);
  }

  void TransportSwitchesBothWaysAndRevertsWhenNothingIsFound() {
    {
      WindowFixture f;
      f.Open(TransportSource({"cd-r"}, {"dvd+r", "dvd-rw"}));
      auto* sg = f.Find<QAction>("optASPIDriver");
      auto* sr = f.Find<QAction>("optSPTIDriver");
      QCOMPARE(sg->text(), QString("SG"));
      QCOMPARE(sr->text(), QString("SR"));
      QVERIFY(sg->isChecked() && !sr->isChecked());
      QCOMPARE(f.Panel(2), QString("Driver : SG"));
      sr->trigger();
      QCOMPARE(f.Panel(2), QString("Driver : SR"));
      QVERIFY(!sg->isChecked() && sr->isChecked());
      QCOMPARE(f.Find<QComboBox>("cboDrives")->count(), 2);
      QCOMPARE(f.Panel(0), QString("Done."));
      // After the new drive's disc has been described.
      sg->trigger();
      QTRY_COMPARE(f.Panel(2), QString("Driver : SG"));
      QCOMPARE(f.Find<QComboBox>("cboDrives")->count(), 1);
      // Choosing the transport in use does nothing, not even a status text.
      f.Find<QLabel>("sbarPanel0")->setText("unchanged");
      sg->trigger();
      QCOMPARE(f.Panel(0), QString("unchanged"));
      QVERIFY(sg->isChecked());
      f.Close();
      QSettings file(f.SettingsPath(), QSettings::IniFormat);
      QCOMPARE(file.value("Dorvex/SPTI").toString(), QString("0"));
    }
    WindowFixture f;
    f.Open(TransportSource({"cd-r"}, {}));
    f.Find<QAction>("optSPTIDriver")->trigger();
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages.first().contains("The SR driver finds no drive; Dorvex stays with SG."));
    QCOMPARE(f.Panel(2), QString("Driver : SG"));
    QVERIFY(f.Find<QAction>("optASPIDriver")->isChecked());
    QVERIFY(!f.Find<QAction>("optSPTIDriver")->isChecked());
    QCOMPARE(f.Find<QComboBox>("cboDrives")->count(), 1);
    QVERIFY(IsCdStatus(f.Panel(1)));
  }

  void StoredTransportIsUsedAtStartUp() {
    WindowFixture f;
    f.Store().WriteInt("Dorvex", "SPTI", 1);
    f.Open(TransportSource({"cd-r"}, {"dvd+r"}));
    QCOMPARE(f.Panel(2), QString("Driver : SR"));
  }

  void DiscWatcherFollowsTheTray() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    const QString described = f.Panel(1);
    QVERIFY(EjectTray(*w->Device()));
    w->CheckDisc();
    QTRY_COMPARE(f.Panel(0), QString("Tray ejected."));
    QCOMPARE(f.Panel(1), QString());
    QTRY_VERIFY(w->DriveIdle());
    QVERIFY(LoadTray(*w->Device()));
    w->CheckDisc();
    QTRY_COMPARE(f.Panel(0), QString("Ready"));
    QCOMPARE(f.Panel(1), described);
    QVERIFY(w->DiscWatcherActive());
  }

  // A drive slow to become ready (10 s of its time, run 5 times faster than real time: 2 s)
  // never holds up the window: while the disc is described at start-up, and while the disc
  // watcher looks at a disc just loaded, the event loop keeps answering a 5 ms timer. The goal
  // is a turn at least every 50 ms (20-40 ms between ticks on a loaded machine); the bound
  // leaves room for a busy machine's scheduling and still fails a window that waits for the
  // drive, which would not answer for the whole 2 s.
  void SlowDriveKeepsTheWindowAnswering() {
    QTemporaryDir dir;
    const QString profile = dir.filePath("slow.json");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"drive": {"startUpSeconds": 10, "spinUpSeconds": 10}, "disc": "cd-r"})");
    file.close();
    WindowFixture f;
    f.waitForDrive = false;
    QElapsedTimer wall;
    wall.start();
    MainWindow* w = f.Open({profile.toStdString()}, 5.0);
    QVERIFY(w != nullptr);
    // The window's first paint is not the drive's doing: measured from when it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(200);
    QVERIFY(!w->DriveIdle());
    qint64 gap = LongestGap([w] { return w->DriveIdle(); });
    QVERIFY2(gap < kAnswerMs, qPrintable(QString("the window did not answer for %1 ms").arg(gap)));
    QVERIFY2(wall.elapsed() >= 1900, "the drive was ready too soon to show anything");
    QVERIFY(IsCdStatus(f.Panel(1)));

    QVERIFY(EjectTray(*w->Device()));
    w->CheckDisc();
    QTRY_COMPARE(f.Panel(0), QString("Tray ejected."));
    QTRY_VERIFY(w->DriveIdle());
    QVERIFY(LoadTray(*w->Device()));
    wall.restart();
    w->CheckDisc();
    gap = LongestGap([&f] { return f.Panel(0) == "Ready"; });
    QVERIFY2(gap < kAnswerMs, qPrintable(QString("the window did not answer for %1 ms").arg(gap)));
    QVERIFY2(wall.elapsed() >= 1900, "the drive was ready too soon to show anything");
    QVERIFY(IsCdStatus(f.Panel(1)));
  }

  // Finding the drives of the other transport (a search that takes 1.5 s here, as asking
  // every drive of a busy bus can) runs off the window's thread: the event loop keeps
  // answering a 5 ms timer until the new drive list is shown.
  void SlowDriveSearchKeepsTheWindowAnswering() {
    auto searches = std::make_shared<std::atomic<int>>(0);
    WindowFixture f;
    MainWindow* w = f.Open(DriveSource({}, 0.0, [searches] {
      // The first search (at start-up, before the window shows) is quick.
      if (searches->fetch_add(1) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      Backends backends;
      std::string error;
      backends.addressBased = MakeVirtualBackend({"cd-r"}, 0.0, error);
      backends.handleBased = MakeVirtualBackend({"dvd+r"}, 0.0, error);
      return backends;
    }));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(0, [&f] { f.Find<QAction>("optSPTIDriver")->trigger(); });
    const qint64 gap = LongestGap([&f] { return f.Panel(2) == "Driver : SR"; });
    QVERIFY2(gap < kAnswerMs, qPrintable(QString("the window did not answer for %1 ms").arg(gap)));
    QVERIFY2(wall.elapsed() >= 1400, "the drives were found too soon to show anything");
    QCOMPARE(f.Find<QComboBox>("cboDrives")->count(), 1);
    QTRY_VERIFY(w->DriveIdle());
  }

  void RefusedStartsLeaveTheWindowIdle_data() {
    QTest::addColumn<QString>("mode");  // radio button to choose
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("MSF seconds") << "optMSFMode0"
                                 << "txtSE0"
                                 << "60"
                                 << "End seconds must be below 60.";
    QTest::newRow("MSF frames") << "optMSFMode0"
                                << "txtFS0"
                                << "75"
                                << "Start frames must be below 75.";
    QTest::newRow("MSF before the first block")
        << "optMSFMode0"
        << "txtSS0"
        << "1"
        << "Start time is before 00:02:00, the first block (LBA 0).";
    QTest::newRow("MSF not a number")
        << "optMSFMode0"
        << "txtME0"
        << "x"
        << "End time needs whole numbers of minutes, seconds and frames.";
    QTest::newRow("hex above 7FFFFFFFh") << "optLBAMode0"
                                         << "txtLBAE0"
                                         << "80000000"
                                         << "End LBA is above 7FFFFFFFh.";
    QTest::newRow("hex emptied") << "optLBAMode0"
                                 << "txtLBAS0"
                                 << ""
                                 << "Start LBA is not a hexadecimal block address: \"\".";
    QTest::newRow("PI sum 0") << "optLBAMode0"
                              << "txtPISum0"
                              << "0"
                              << "PI/PIF sum must be between 1 and 32767 !";
    QTest::newRow("PIF sum 32768") << "optLBAMode0"
                                   << "txtPOSum0"
                                   << "32768"
                                   << "PI/PIF sum must be between 1 and 32767 !";
    QTest::newRow("start not below end") << "optLBAMode0"
                                         << "txtLBAS0"
                                         << "1000"
                                         << "Test range error !";
  }
  void RefusedStartsLeaveTheWindowIdle() {
    QFETCH(QString, mode);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    f.Find<QRadioButton>(mode)->setChecked(true);
    f.Find<QLineEdit>("txtLBAE0")->setText("1000");
    f.Find<QLineEdit>("txtME0")->setText("1");
    f.Find<QLineEdit>(box)->setText(text);
    f.Find<QAction>("cmdStartTest")->trigger();
    QVERIFY(!w->TestRunning());
    QCOMPARE(f.Panel(0), refusal);
    QVERIFY(f.Find<QAction>("cmdStartTest")->isEnabled());
    QVERIFY(f.Find<QTabWidget>("pgSetting")->isEnabled());
    QVERIFY(f.Find<QComboBox>("cboDrives")->isEnabled());
    QCOMPARE(w->LastTestPage(), 127);
  }

  void MsfRangeFillsTheLbaBoxes() {
    WindowFixture f;
    f.Open({"cd-r"});
    f.Find<QRadioButton>("optMSFMode0")->setChecked(true);
    for (const auto& [name, text] : {std::pair{"txtMS0", "0"},
                                     {"txtSS0", "2"},
                                     {"txtFS0", "0"},
                                     {"txtME0", "79"},
                                     {"txtSE0", "59"},
                                     {"txtFE0", "74"}}) {
      f.Find<QLineEdit>(name)->setText(text);
    }
    f.Find<QAction>("cmdStartTest")->trigger();
    QCOMPARE(f.Find<QLineEdit>("txtLBAS0")->text(), QString("0"));
    QCOMPARE(f.Find<QLineEdit>("txtLBAE0")->text(), QString("57DA9"));
  }

  void SettingsAreReadAtStartAndWrittenAtClose() {
    WindowFixture f;
    f.Store().WriteInt("Dorvex", "LAST_DRIVE", 1);
    f.Store().WriteInt("Dorvex", "BLER_SPEED_DVD", 3);
    f.Store().WriteInt("Dorvex", "BLER_SPEED_CD", -1);
    f.Store().WriteString("Dorvex", "PI_SUM", "16");
    f.Store().WriteString("Dorvex", "BLER_REALTIME", "yes");  // damaged: default (off)
    f.Store().WriteInt("Dorvex", "ATIP_WRITE", 0);
    f.Open({"cd-r", "dvd+r"});
    auto* drives = f.Find<QComboBox>("cboDrives");
    QCOMPARE(drives->currentIndex(), 1);
    QCOMPARE(f.Find<QComboBox>("cboSpeed0")->currentText(), QString("4x"));
    QCOMPARE(f.Find<QLineEdit>("txtPISum0")->text(), QString("16"));
    QVERIFY(!f.Find<QCheckBox>("chkRTChart0")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("chkWrite1")->isChecked());
    QVERIFY(f.messages.isEmpty());  // no real-time warning while starting
    drives->setCurrentIndex(0);
    // -1: out of range
    QTRY_COMPARE(f.Find<QComboBox>("cboSpeed0")->currentText(), QString("Max"));

    // A speed choice is in the file at once.
    f.Find<QComboBox>("cboSpeed0")->setCurrentIndex(7);
    {
      QSettings file(f.SettingsPath(), QSettings::IniFormat);
      QCOMPARE(file.value("Dorvex/BLER_SPEED_CD").toString(), QString("7"));
    }
    f.Find<QCheckBox>("chkRTChart0")->click();
    QCOMPARE(f.messages.size(), 1);  // the real-time warning
    QVERIFY(f.messages.first().startsWith("It will reduce the precision of your scan seriously."));
    f.Find<QLineEdit>("txtPOSum0")->setText("4");
    f.Close();
    QSettings file(f.SettingsPath(), QSettings::IniFormat);
    QCOMPARE(file.value("Dorvex/LAST_DRIVE").toString(), QString("0"));
    QCOMPARE(file.value("Dorvex/BLER_REALTIME").toString(), QString("1"));
    QCOMPARE(file.value("Dorvex/PO_SUM").toString(), QString("4"));
    QCOMPARE(file.value("Dorvex/ATIP_WRITE").toString(), QString("0"));
    QCOMPARE(file.value("Dorvex/BLER_SPEED_DVD").toString(), QString("3"));
    QVERIFY(file.value("Dorvex/WINDOW_WIDTH").toInt() > 0);
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
