// The window during and after a test it is not watched in: progress in the title once it is
// minimised (no tray offscreen), the idle title at the end, the scan-done sound and notice, and
// the setup and thanks windows.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QtTest>

#include "ui/main/setup_window.h"
#include "ui/main/thanks_window.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

constexpr int kTestTimeoutMs = 120000;

void WaitIdle(MainWindow* w) {
  QElapsedTimer timer;
  timer.start();
  while (w->TestRunning() && timer.elapsed() < kTestTimeoutMs) QTest::qWait(20);
  QTest::qWait(50);
}

void StartLbas(WindowFixture& f, const QString& start, const QString& end) {
  f.Find<QRadioButton>("optLBAMode0")->setChecked(true);
  f.Find<QLineEdit>("txtLBAS0")->setText(start);
  f.Find<QLineEdit>("txtLBAE0")->setText(end);
  f.Find<QAction>("cmdStartTest")->trigger();
}

// Answers the next modal window with `act` once it shows.
void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QElapsedTimer t;
    t.start();
    while (QApplication::activeModalWidget() == nullptr && t.elapsed() < 5000) {
      QCoreApplication::processEvents();
    }
    act(QApplication::activeModalWidget());
  });
}

}  // namespace

class TrayTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void ProgressInTheTitleWhileMinimised() {
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());  // offscreen: the title carries it
    WindowFixture f;
    f.longTestMs = 0;
    f.Store().WriteString("Dorvex", "ScanDone_SoundFile", "/tmp/klänge/fertig düdeldü.wav");
    MainWindow* w = f.Open({"cd-r"}, 1.0);  // virtual time at real pace: a few seconds
    const QString idle = w->windowTitle();
    StartLbas(f, "0", "8000");
    QTest::qWait(1200);
    QVERIFY(w->TestRunning());
    QCOMPARE(w->windowTitle(), idle);  // shown normally: the idle title
    w->showMinimized();
    QVERIFY(w->TrayUpdatesActive());
    QTRY_VERIFY_WITH_TIMEOUT(w->windowTitle() != idle, 3000);
    const QRegularExpression progress(R"(^Dorvex2 - Scanning BLER \(\d+\.\d %\)$)");
    QVERIFY2(progress.match(w->windowTitle()).hasMatch(), qPrintable(w->windowTitle()));
    w->showNormal();
    QVERIFY(!w->TrayUpdatesActive());
    const QString last = w->windowTitle();
    QTest::qWait(1100);
    QCOMPARE(w->windowTitle(), last);  // kept until the test ends
    f.Find<QAction>("cmdStopTest")->trigger();
    WaitIdle(w);
    QCOMPARE(f.Panel(0), QString("Cancelled."));
    QCOMPARE(w->windowTitle(), idle);
    // A stopped test sounds too, the stored name as it is.
    QCOMPARE(f.sounds, QStringList({"/tmp/klänge/fertig düdeldü.wav"}));
    if (!w->isActiveWindow()) {
      QCOMPARE(f.notices.size(), 1);
      QVERIFY(f.notices[0].startsWith("The error-rate scan has ended: Cancelled."));
    }
  }

  void NoSoundWithoutAFileOrATest() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    w->showMinimized();  // nothing runs: the idle title stays
    QTest::qWait(1100);
    QVERIFY(w->windowTitle().endsWith(" - Designed by Ardo"));
    w->showNormal();
    StartLbas(f, "0", "100");
    WaitIdle(w);
    QVERIFY(f.sounds.isEmpty());  // no file chosen
    f.Store().WriteString("Dorvex", "ScanDone_SoundFile", "/tmp/done.wav");
    StartLbas(f, "100", "10");  // refused before the test
    WaitIdle(w);
    QVERIFY(f.sounds.isEmpty());
    QVERIFY(f.notices.isEmpty());  // a short test asks for no attention
  }

  void SetupChoosesSavesAndRemembersItsSize() {
    WindowFixture f;
    QStringList played;
    std::optional<QString> pick;
    const auto picker = [&pick](const QString&) { return pick; };
    const auto player = [&played](const QString& file) { played << file; };
    QSize design;
    {
      SetupWindow setup(f.Store(), picker, player);
      auto* box = setup.findChild<QLineEdit*>("txtScanDone");
      QCOMPARE(setup.windowTitle(), QString("Setup ..."));
      QCOMPARE(box->text(), QString());  // a first start
      design = setup.size();
      setup.findChild<QToolButton*>("cmdSelSnd0")->click();  // cancelled: unchanged
      QCOMPARE(box->text(), QString());
      pick = "/home/ü/ding.wav";
      setup.findChild<QToolButton*>("cmdSelSnd0")->click();
      QCOMPARE(box->text(), QString("/home/ü/ding.wav"));
      setup.findChild<QToolButton*>("cmdPlaySnd0")->click();
      QCOMPARE(played, QStringList({"/home/ü/ding.wav"}));
      setup.findChild<QPushButton*>("cmdSave")->click();
      QVERIFY(!setup.isVisible());
      setup.resize(design + QSize(120, 40));
    }
    QCOMPARE(ScanDoneSoundFile(f.Store()), QString("/home/ü/ding.wav"));
    QVERIFY(f.Store().GetInt("Dorvex", "DXSetup_WIDTH", 0) > 0);
    {
      SetupWindow setup(f.Store(), picker, player);
      QCOMPARE(setup.size().width(), f.Store().GetInt("Dorvex", "DXSetup_WIDTH", 0));
      auto* box = setup.findChild<QLineEdit*>("txtScanDone");
      QCOMPARE(box->text(), QString("/home/ü/ding.wav"));
      // Typed by hand, closed without saving: the stored file stays.
      box->setText("no such file");
    }
    QCOMPARE(ScanDoneSoundFile(f.Store()), QString("/home/ü/ding.wav"));
    {
      SetupWindow setup(f.Store(), picker, player);
      setup.findChild<QToolButton*>("cmdRmvSnd0")->click();
      setup.findChild<QToolButton*>("cmdPlaySnd0")->click();  // nothing to play
      setup.findChild<QPushButton*>("cmdSave")->click();
    }
    QCOMPARE(ScanDoneSoundFile(f.Store()), QString());
    QCOMPARE(played.size(), 1);
  }

  void MenusOpenSetupAndThanks() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    QString seen;
    WhenModal([&seen](QWidget* modal) {
      seen = modal ? modal->objectName() : "none";
      if (modal) modal->findChild<QPushButton*>("cmdSave")->click();
    });
    f.Find<QAction>("cmdSetup")->trigger();
    QCOMPARE(seen, QString("DXSetup"));
    int links = 0;
    WhenModal([&seen, &links](QWidget* modal) {
      seen = modal ? modal->objectName() + " " + modal->windowTitle() : "none";
      if (!modal) return;
      for (int n = 1; n <= 6; ++n) {
        links += modal->findChild<QLabel*>(QString("lblLink%1").arg(n)) != nullptr;
      }
      modal->findChild<QPushButton*>("cmdOK")->click();
    });
    w->findChild<QAction*>("cmdThanks")->trigger();
    QCOMPARE(seen, QString("Thanks Many thanks to ..."));
    QCOMPARE(links, 6);
  }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
