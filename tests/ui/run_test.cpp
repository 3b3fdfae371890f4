// Tests started, watched and stopped from the window on virtual discs: every page, the texts and
// figures at the end, a stop, a refused start after results, and closing during a test.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "drive/commands/tray.h"
#include "ui/charts/chart_view.h"
#include "ui/main/user_dialogs.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

constexpr int kTestTimeoutMs = 120000;

// Chooses an LBA range on a scan page.
void ChooseLbaRange(WindowFixture& f, int page, const QString& start, const QString& end) {
  const QString n = QString::number(page);
  f.Find<QRadioButton>("optLBAMode" + n)->setChecked(true);
  f.Find<QLineEdit>("txtLBAS" + n)->setText(start);
  f.Find<QLineEdit>("txtLBAE" + n)->setText(end);
}

// Waits for the running test to end.
bool WaitForEnd(MainWindow* w) {
  QElapsedTimer timer;
  timer.start();
  while (w->TestRunning() && timer.elapsed() < kTestTimeoutMs) QTest::qWait(20);
  QTest::qWait(50);  // the end reaches the window through its poll
  return !w->TestRunning();
}

}  // namespace

class RunTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void ErrorRateScanOfACd() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    ChooseLbaRange(f, 0, "0", "4000");
    f.Find<QAction>("cmdStartTest")->trigger();
    QVERIFY(w->TestRunning());
    QVERIFY(!f.Find<QAction>("cmdStartTest")->isEnabled());
    QVERIFY(f.Find<QAction>("cmdStopTest")->isEnabled());
    QVERIFY(!f.Find<QComboBox>("cboDrives")->isEnabled());
    QVERIFY(!w->DiscWatcherActive());
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Done."));
    QCOMPARE(f.Find<QLabel>("lblCurMax0")->text(), QString("Maximum"));
    QVERIFY(f.Find<ChartView>("chBLER1")->PointCount() > 0);
    QCOMPARE(f.Find<ChartView>("chBLER1")->PointCount(),
             f.Find<ChartView>("chBLER2")->PointCount());
    QVERIFY(f.Find<QLabel>("lblProgress0")->text().toDouble() > 99.0);
    QCOMPARE(w->LastTestPage(), 0);
    QVERIFY(f.Find<QAction>("cmdStartTest")->isEnabled());
    QVERIFY(w->DiscWatcherActive());

    // A refused start leaves these results in place.
    const int points = f.Find<ChartView>("chBLER1")->PointCount();
    f.Find<QLineEdit>("txtLBAE0")->setText("80000000");
    f.Find<QAction>("cmdStartTest")->trigger();
    QVERIFY(!w->TestRunning());
    QCOMPARE(f.Find<ChartView>("chBLER1")->PointCount(), points);
    QCOMPARE(f.Find<QLabel>("lblCurMax0")->text(), QString("Maximum"));
  }

  void ErrorRateScanOfADvdInBothSumModes_data() {
    QTest::addColumn<QString>("piSum");
    QTest::addColumn<QString>("pifSum");
    QTest::newRow("8/1 separate") << "8"
                                  << "1";
    QTest::newRow("8/8 combined") << "8"
                                  << "8";
  }
  void ErrorRateScanOfADvdInBothSumModes() {
    QFETCH(QString, piSum);
    QFETCH(QString, pifSum);
    WindowFixture f;
    MainWindow* w = f.Open({"dvd+r"});
    ChooseLbaRange(f, 0, "0", "10000");
    f.Find<QLineEdit>("txtPISum0")->setText(piSum);
    f.Find<QLineEdit>("txtPOSum0")->setText(pifSum);
    f.Find<QCheckBox>("chkRTChart0")->setChecked(true);
    f.Find<QAction>("cmdStartTest")->trigger();
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Done."));
    QCOMPARE(f.Find<QLabel>("lblStatusC10")->text(), QString("PI"));
    QVERIFY(f.Find<ChartView>("chBLER1")->PointCount() > 0);
    QVERIFY(f.Find<ChartView>("chBLER2")->PointCount() > 0);
  }

  void AutoDetectMeasuresTheDiscFirst() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    f.Find<QAction>("cmdStartTest")->trigger();  // Auto Detect is the first choice
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Done."));
    QVERIFY(f.Find<QLineEdit>("txtLBAE0")->text() != "0");
  }

  void GrooveScanOfABlankDisc() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r-blank"});
    w->ShowPage(1);
    f.Find<QCheckBox>("chkWrite1")->setChecked(false);
    ChooseLbaRange(f, 1, "0", "4000");
    f.Find<QAction>("cmdStartTest")->trigger();
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Done."));
    QCOMPARE(f.Find<QLabel>("lblCurMax1")->text(), QString("Max."));
    QCOMPARE(f.Find<QLabel>("lblStatusC11")->text(), QString("ATER"));
    QVERIFY(f.Find<ChartView>("chATIP1")->PointCount() > 0);
    QCOMPARE(w->LastTestPage(), 1);
  }

  void PerformanceTestsOfEachButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");  // a label that must not read 0.0 at the end
    QTest::newRow("transfer rate") << "cmdTxRate"
                                   << "lblTxEnd";
    QTest::newRow("full stroke") << "cmdFullSeek"
                                 << "lblFullAvg";
    QTest::newRow("one third") << "cmd13Seek"
                               << "lbl13Avg";
    QTest::newRow("random") << "cmdRandSeek"
                            << "lblRandAvg";
    QTest::newRow("layer to layer") << "cmdLTLSeek"
                                    << "lblLTLAvg";
    QTest::newRow("all seeks") << "cmdSeekTest"
                               << "lblLTLMax";
  }
  void PerformanceTestsOfEachButton() {
    QFETCH(QString, button);
    QFETCH(QString, result);
    WindowFixture f;
    MainWindow* w = f.Open({"dvd+r-dl"});
    w->ShowPage(2);
    ChooseLbaRange(f, 0, "0", "40000");
    f.Find<QPushButton>(button)->click();
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Done."));
    QVERIFY2(f.Find<QLabel>(result)->text() != "0.0", qPrintable(f.Find<QLabel>(result)->text()));
    // The curve is drawn even when the test ends between two looks of the window.
    if (button == "cmdTxRate") QVERIFY(f.Find<ChartView>("chPERF")->PointCount() > 0);
    QCOMPARE(w->LastTestPage(), 2);
  }

  // Which starts ask before writing the disc: the groove scan that writes first and the written
  // transfer rate (always on a blank disc); never a simulation, a seek or an error-rate scan.
  void WriteTestsAskFirstAndCancelChangesNothing_data() {
    QTest::addColumn<QString>("disc");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");  // empty: the tool bar's Start
    QTest::addColumn<bool>("writeBox");   // chkWrite1 on page 1, chkWrite2 on page 2
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<QString>("asksAbout");  // the disc kind the question names; empty: none
    QTest::newRow("groove scan that writes") << "cd-r-blank" << 1 << "" << true << false << "CDR";
    QTest::newRow("groove scan that reads") << "cd-r-blank" << 1 << "" << false << false << "";
    QTest::newRow("groove scan of a closed disc") << "dvd+r-dl" << 1 << "" << true << false << "";
    QTest::newRow("rate of a blank disc")
        << "dvd+r-blank" << 2 << "cmdTxRate" << false << false << "DVD+R";
    QTest::newRow("rate written") << "dvd+rw" << 2 << "cmdTxRate" << true << false << "DVD+RW";
    QTest::newRow("all tests of a blank disc")
        << "cd-r-blank" << 2 << "" << false << false << "CDR";
    QTest::newRow("rate simulated") << "cd-r-blank" << 2 << "cmdTxRate" << true << true << "";
    QTest::newRow("seek on a blank disc")
        << "cd-r-blank" << 2 << "cmdFullSeek" << false << false << "";
    QTest::newRow("error-rate scan") << "cd-r" << 0 << "" << false << false << "";
  }
  void WriteTestsAskFirstAndCancelChangesNothing() {
    QFETCH(QString, disc);
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(bool, writeBox);
    QFETCH(bool, simulation);
    QFETCH(QString, asksAbout);
    WindowFixture f;
    MainWindow* w = f.Open({disc.toStdString()});
    w->ShowPage(page);
    ChooseLbaRange(f, 0, "0", "4000");
    ChooseLbaRange(f, 1, "0", "4000");
    QCheckBox* write = f.Find<QCheckBox>(page == 1 ? "chkWrite1" : "chkWrite2");
    write->setChecked(writeBox);
    f.Find<QCheckBox>("chkTestWrite")->setChecked(simulation);
    const QString panel = f.Panel(0);
    if (button.isEmpty()) {
      f.Find<QAction>("cmdStartTest")->trigger();
    } else {
      f.Find<QPushButton>(button)->click();
    }
    if (asksAbout.isEmpty()) {
      QVERIFY(f.writeQuestions.isEmpty());
      QVERIFY(WaitForEnd(w));
      return;
    }
    QCOMPARE(f.writeQuestions.size(), 1);
    const QString drive =
        QString::fromStdString(w->Device()->CurrentDrive()->displayName).simplified();
    QVERIFY2(f.writeQuestions[0].contains(drive), qPrintable(f.writeQuestions[0]));
    QVERIFY2(f.writeQuestions[0].contains(" (" + asksAbout + " "), qPrintable(f.writeQuestions[0]));
    // Cancelled: no test, and the window as it was (even a blank disc's write box).
    QVERIFY(!w->TestRunning());
    QCOMPARE(f.Panel(0), panel);
    QCOMPARE(write->isChecked(), writeBox);
    QCOMPARE(w->LastTestPage(), 127);
    QVERIFY(f.Find<QAction>("cmdStartTest")->isEnabled());
    QVERIFY(w->DiscWatcherActive());
    QVERIFY(f.messages.isEmpty());
  }

  void DeclinedWriteKeepsTheLastResultsAndAcceptedWriteRuns() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r-blank"});
    w->ShowPage(1);
    ChooseLbaRange(f, 1, "0", "4000");
    f.Find<QCheckBox>("chkWrite1")->setChecked(false);
    f.Find<QAction>("cmdStartTest")->trigger();
    QVERIFY(WaitForEnd(w));
    const int points = f.Find<ChartView>("chATIP1")->PointCount();
    QVERIFY(points > 0);

    f.Find<QCheckBox>("chkWrite1")->setChecked(true);
    f.Find<QAction>("cmdStartTest")->trigger();
    QCOMPARE(f.writeQuestions.size(), 1);
    QVERIFY(!w->TestRunning());
    QCOMPARE(f.Find<ChartView>("chATIP1")->PointCount(), points);
    QCOMPARE(f.Panel(0), QString("Done."));

    f.writeAnswer = true;
    f.Find<QAction>("cmdStartTest")->trigger();
    QCOMPARE(f.writeQuestions.size(), 2);
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Done."));
    QVERIFY(f.Find<ChartView>("chATIP1")->PointCount() > 0);
  }

  // Start pressed while the window still asks a drive slow to become ready about its disc
  // follows the answer: the test runs on the disc as described. A start refused then leaves
  // the disc watcher running.
  void StartFollowsTheDrivesAnswer() {
    QTemporaryDir dir;
    const QString profile = dir.filePath("slow.json");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"drive": {"startUpSeconds": 10}, "disc": "cd-r"})");
    file.close();
    for (const bool refused : {false, true}) {
      WindowFixture f;
      f.waitForDrive = false;
      MainWindow* w = f.Open({profile.toStdString()}, 20.0);  // half a second
      QVERIFY(!w->DriveIdle());
      ChooseLbaRange(f, 0, refused ? "80000000" : "0", "1000");
      f.Find<QAction>("cmdStartTest")->trigger();
      QVERIFY(w->TestRunning());
      QVERIFY(WaitForEnd(w));
      if (refused) {
        QCOMPARE(f.Panel(0), QString("Start LBA is above 7FFFFFFFh."));
        QCOMPARE(w->LastTestPage(), 127);
        QVERIFY(w->DiscWatcherActive());
      } else {
        QCOMPARE(f.Panel(0), QString("Done."));
        QCOMPARE(w->CurrentDisc().kind, DiscKind::kCdr);
        QVERIFY(f.Find<ChartView>("chBLER1")->PointCount() > 0);
      }
    }
  }

  void DiscTakenOutWhileAskedIsNotWritten() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r-blank"});
    w->ShowPage(1);
    ChooseLbaRange(f, 1, "0", "4000");
    f.Find<QCheckBox>("chkWrite1")->setChecked(true);
    f.writeAnswer = true;
    f.whileWriteAsked = [w] { QVERIFY(EjectTray(*w->Device())); };
    f.Find<QAction>("cmdStartTest")->trigger();
    QCOMPARE(f.writeQuestions.size(), 1);
    // The drive is asked again off the window's thread.
    QTRY_COMPARE(f.messages.size(), 1);
    QVERIFY(!w->TestRunning());
    QVERIFY2(f.messages[0].contains("Nothing was written"), qPrintable(f.messages[0]));
    QCOMPARE(w->LastTestPage(), 127);
  }

  // The box a user sees: Enter and Esc cancel, only "Write" writes.
  void WriteBoxDefaultsToCancel_data() {
    QTest::addColumn<int>("key");  // 0: click "Write"
    QTest::addColumn<bool>("writes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    QTest::newRow("Write") << 0 << true;
  }
  void WriteBoxDefaultsToCancel() {
    QFETCH(int, key);
    QFETCH(bool, writes);
    UserDialogs dialogs;
    std::string folder;
    dialogs.FillDefaults(nullptr, &folder);
    QTimer::singleShot(0, [key] {
      QWidget* box = QApplication::activeModalWidget();
      QVERIFY(box != nullptr);
      QCOMPARE(box->objectName(), QString("WriteConfirmation"));
      if (key == 0) {
        box->findChild<QPushButton*>("cmdWrite")->click();
      } else {
        QTest::keyClick(box, Qt::Key(key));
      }
    });
    QCOMPARE(dialogs.confirmWrite("Write the disc?"), writes);
  }

  void StopEndsTheScanWithCancelled() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"}, 4.0);  // slow enough to stop halfway
    ChooseLbaRange(f, 0, "0", "50000");
    f.Find<QAction>("cmdStartTest")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(f.Find<QLabel>("lblProgress0")->text() != "000.0", 20000);
    f.Find<QAction>("cmdStopTest")->trigger();
    QVERIFY(WaitForEnd(w));
    QCOMPARE(f.Panel(0), QString("Cancelled."));
    QVERIFY(f.Find<ChartView>("chBLER1")->PointCount() > 0);  // the samples so far stay
  }

  void ClosingDuringATestAsksStopsAndClosesAfterTheEnd() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"}, 4.0);
    ChooseLbaRange(f, 0, "0", "50000");
    f.Find<QAction>("cmdStartTest")->trigger();
    f.answer = false;
    w->close();
    QCOMPARE(f.questions.size(), 1);
    QVERIFY(w->TestRunning());
    QVERIFY(w->isVisible());
    f.answer = true;
    w->close();
    QCOMPARE(f.questions.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 20000);
    // Stopped at once or while spinning up: either way the test ended before the window went.
    QVERIFY(!w->TestRunning());
  }
};

QTEST_MAIN(RunTest)
#include "run_test.moc"
