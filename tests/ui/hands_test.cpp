// The window as a hand uses it: input goes in through the window system (QTest on the window's
// QWindow), so it takes the path a real click or key takes, widget under the pointer first,
// focus, and Qt's own turning of a right click or the Menu key into a menu request.
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <QtTest>

#include "ui/charts/chart_view.h"
#include "ui/main/virtual_drive_dialog.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

// The popup menu open now, closed again so the next input starts from a quiet window.
QString TakeOpenMenu() {
  QWidget* popup = nullptr;
  if (!QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; },
                       2000)) {
    return "(none)";
  }
  const QString name = popup->objectName();
  QWidget* owner = popup->parentWidget()->window();
  popup->close();
  // The window manager gives the window back its activation; offscreen, the test does.
  owner->activateWindow();
  if (!QTest::qWaitForWindowActive(owner)) return "(window not active again)";
  return name;
}

// A point inside the chart's plot area, in the window's coordinates.
QPoint InsideChart(const QWidget* window, const ChartView* chart) {
  return chart->mapTo(window, chart->rect().center());
}

}  // namespace

class HandsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A right click, the Menu key and Shift+F10 each open the chart's own menu, on every chart
  // of the error-rate and groove pages.
  void ChartMenusOpenByMouseAndKeys() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    QVERIFY(w != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWindow* window = w->windowHandle();
    auto* pages = f.Find<QTabWidget>("pgFun");
    const struct {
      int page;
      const char* chart;
      const char* menu;
    } cases[] = {{0, "chBLER1", "mnuPopC10"},
                 {0, "chBLER2", "mnuPopC20"},
                 {1, "chATIP1", "mnuPopC11"},
                 {1, "chATIP2", "mnuPopC21"}};
    for (const auto& c : cases) {
      pages->setCurrentIndex(c.page);
      QTest::qWait(20);
      auto* chart = f.Find<ChartView>(c.chart);
      const QPoint at = InsideChart(w, chart);
      QTest::mouseClick(window, Qt::RightButton, {}, at);
      QCOMPARE(TakeOpenMenu(), QString(c.menu));
      // The keyboard's ways: the chart takes focus from a click, then a key asks for the menu.
      QTest::mouseClick(window, Qt::LeftButton, {}, at);
      QTRY_VERIFY2(chart->isAncestorOf(QApplication::focusWidget()), c.chart);
      // The window system turns the Menu key into a menu request at the focus widget (the
      // offscreen platform does not, so the request is made here as X11's would be).
      QWidget* focus = QApplication::focusWidget();
      QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, focus->rect().center(),
                                focus->mapToGlobal(focus->rect().center()));
      QApplication::sendEvent(focus, &menuKey);
      QCOMPARE(TakeOpenMenu(), QString(c.menu));
      QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
      QCOMPARE(TakeOpenMenu(), QString(c.menu));
    }
  }

  // The window can be made as small as a short screen needs (the panes beside the charts
  // scroll), and a stored place past the screens or beyond any size comes back onto the screen.
  void WindowFitsAShortScreen() {
    const struct {
      int left, top, width, height;
    } stored[] = {{2200, 100, 1020, 700}, {-29490, 0, 32767, 600}, {0, 0, 2147483647, 2147483647}};
    for (const auto& place : stored) {
      WindowFixture f;
      f.Store().WriteInt("Dorvex", "WINDOW_LEFT", place.left);
      f.Store().WriteInt("Dorvex", "WINDOW_TOP", place.top);
      f.Store().WriteInt("Dorvex", "WINDOW_WIDTH", place.width);
      f.Store().WriteInt("Dorvex", "WINDOW_HEIGHT", place.height);
      MainWindow* w = f.Open({"cd-r"});
      QVERIFY(w != nullptr);
      const QRect screen = w->screen()->availableGeometry();
      const auto rect = [](const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
      };
      QVERIFY2(screen.contains(w->geometry()),
               qPrintable(rect(w->geometry()) + " on " + rect(screen)));
      // A 1366x768 screen less a panel and a title bar leaves about 700 rows.
      QVERIFY(w->minimumSizeHint().height() <= 573);
      QVERIFY(w->minimumSizeHint().width() <= 792);
    }
  }

  // A newcomer without a drive who takes the offer with Enter gets a disc to test, not an
  // empty drive.
  void NoDriveOfferTakenWithEnterHoldsADisc() {
    VirtualDriveDialog dialog("No Drive Detected!", nullptr, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Choice(), std::optional<std::string>("cd-r"));
  }

  // A blank disc's transfer rate is always written, and the box shows it; that tick is the
  // window's, not the user's: it is not kept, and a recorded disc finds the box unticked.
  void BlankDiscsWriteTickIsNotKept() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r-blank"});
    QVERIFY(w != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* pages = f.Find<QTabWidget>("pgFun");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    QCOMPARE(pages->currentIndex(), 2);
    auto* write = f.Find<QCheckBox>("chkWrite2");
    QVERIFY(!write->isChecked());
    f.Find<QCheckBox>("chkTestWrite")->setChecked(true);  // a simulation: nothing is written
    QTest::mouseClick(f.Find<QPushButton>("cmdTxRate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->TestRunning(), 120000);
    QVERIFY(write->isChecked());
    f.Close();
    int32_t stored = -1;
    QVERIFY(f.Store().ReadInt("Dorvex", "PERF_WRITE", stored));
    QCOMPARE(stored, 0);
  }
};

QTEST_MAIN(HandsTest)
#include "hands_test.moc"
