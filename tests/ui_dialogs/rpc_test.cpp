// TRPC: the region state, a change confirmed (showing the changes left) or declined, and a
// drive with no changes left.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "dialog_rig.h"
#include "drive/commands/region.h"
#include "test_objects.h"
#include "ui/dialogs/rpc_dialog.h"
#include "virtual_rig.h"

namespace dorvex::uitest {
namespace {

using testrig::JsonRig;
using testrig::Rig;

// Reads the status memo, the plain-text control named "memStatus". Each test checks this text
// after pressing a button.
QString Memo(QWidget& dialog) {
  return Control<QPlainTextEdit>(dialog, "memStatus")->toPlainText();
}

class RpcTest : public QObject {
  Q_OBJECT

 private slots:
  void queryShowsTheState() {
    auto rig = Rig("dvd-rom");
    ui::TRPC dialog(*rig.dev);
    // Before any button is pressed, the region box holds eight entries and shows "1".
    QCOMPARE(Control<QComboBox>(dialog, "cboRgn")->count(), 8);
    QCOMPARE(Control<QComboBox>(dialog, "cboRgn")->currentText(), QString("1"));
    QCOMPARE(Memo(dialog), QString());  // nothing is asked before a button is pressed
    Control<QPushButton>(dialog, "cmdQuery")->click();
    QCOMPARE(Memo(dialog),
             QString("Type Code : No drive region setting\n# of Vendor Resets Available : 4\n"
                     "# of User Controlled Changes Available : 5\nDrive region not set yet."));
  }

  void setConfirmedShowsTheChangesLeft() {
    auto rig = Rig("dvd-rom");
    ui::TRPC dialog(*rig.dev);
    ScriptedPrompter prompts;
    bool busy = false;
    // This answer runs while the dialog is waiting on its confirm prompt. It records whether both
    // buttons are disabled at that moment, which the test checks as busy. It then returns true, so
    // the change goes ahead.
    prompts.answer = [&](const QString&) {
      busy = !Control<QPushButton>(dialog, "cmdQuery")->isEnabled() &&
             !Control<QPushButton>(dialog, "cmdSetRgn")->isEnabled();
      return true;
    };
    dialog.SetPrompter(prompts);
    // Index 2 shows "3", since index 0 shows "1". The confirm text therefore names region 3.
    Control<QComboBox>(dialog, "cboRgn")->setCurrentIndex(2);
    Control<QPushButton>(dialog, "cmdSetRgn")->click();
    QVERIFY(prompts.Last("confirm").contains("region to 3"));
    // The fresh drive reports 5 user changes. After this one, 5 - 1 = 4 are left, and the memo
    // shows the same 4 once the set succeeds.
    QVERIFY(prompts.Last("confirm").contains("Region changes left after this one: 4."));
    QVERIFY(busy);
    QCOMPARE(prompts.Last("inform"), QString("Set DVD Region OK."));
    QVERIFY(Memo(dialog).endsWith("Drive DVD region : 3"));
    QVERIFY(Memo(dialog).contains("# of User Controlled Changes Available : 4"));
    QCOMPARE(ReportRegion(*rig.dev), 3);
    // After the command ends, the set button is enabled again.
    QVERIFY(Control<QPushButton>(dialog, "cmdSetRgn")->isEnabled());
  }

  void setDeclinedChangesNothing() {
    auto rig = Rig("dvd-rom");
    ui::TRPC dialog(*rig.dev);
    ScriptedPrompter prompts;
    // Every prompt is declined, including the confirm before the set.
    prompts.answer = [](const QString&) { return false; };
    dialog.SetPrompter(prompts);
    Control<QComboBox>(dialog, "cboRgn")->setCurrentIndex(1);
    Control<QPushButton>(dialog, "cmdSetRgn")->click();
    // The drive still reports region 0, and no inform or error box was shown.
    QCOMPARE(ReportRegion(*rig.dev), 0);
    QCOMPARE(prompts.Last("inform"), QString());
    QCOMPARE(prompts.Last("error"), QString());
  }

  void noChangesLeft() {
    // The drive starts with this region mask and 0 user changes left. The dialog still asks for
    // confirmation, and the drive then refuses the change.
    auto rig = JsonRig(R"({"drive": {"region": {"mask": 254, "userChanges": 0}}})");
    ui::TRPC dialog(*rig.dev);
    ScriptedPrompter prompts;
    dialog.SetPrompter(prompts);
    Control<QComboBox>(dialog, "cboRgn")->setCurrentIndex(4);
    Control<QPushButton>(dialog, "cmdSetRgn")->click();
    QVERIFY(prompts.Last("confirm").contains("Region changes left after this one: 0."));
    QCOMPARE(prompts.Last("error"), QString("Set DVD Region failed."));
    // The memo begins with the refusal's six-digit code, in the same form as the 052000 line in
    // driveWithoutRegionControl.
    QVERIFY(Memo(dialog).startsWith("056F05"));
    QCOMPARE(ReportRegion(*rig.dev), 1);
  }

  void driveWithoutRegionControl() {
    auto rig = Rig("cd-rw:cd-r");
    ui::TRPC dialog(*rig.dev);
    Control<QPushButton>(dialog, "cmdQuery")->click();
    // This drive rejects the region command outright. The memo then holds only the code and its
    // name.
    QCOMPARE(Memo(dialog), QString("052000 INVALID COMMAND OPERATION CODE"));
  }
};

// A static object, so RpcTest is added to TestObjects() before the test runner reads that list.
const RegisterTest<RpcTest> kRpcTest;

}  // namespace
}  // namespace dorvex::uitest

#include "rpc_test.moc"
