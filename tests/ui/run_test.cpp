// Tests started, watched and stopped from the window on virtual discs: every page, the texts and
// figures at the end, a stop, a refused start after results, and closing during a test.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "ui/main/chart_view.h"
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
    QVERIFY(!w->TestRunning());
    QCOMPARE(f.Panel(0), QString("Cancelled."));
  }
};

QTEST_MAIN(RunTest)
#include "run_test.moc"
