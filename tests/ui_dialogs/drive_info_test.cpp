// TDriveInfo on virtual drives: the rows, and the laser test on its own thread with a worn
// laser, a disc to take out, a stuck tray and a drive without the feature.
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "dialog_rig.h"
#include "drive/commands/tray.h"
#include "test_objects.h"
#include "ui/dialogs/drive_info_dialog.h"
#include "virtual_rig.h"

namespace dorvex::uitest {
namespace {

using testrig::JsonRig;
using testrig::Rig;

// Joins each row as "caption=value" with the value trimmed, so tests compare without padding; both
// cells of every row must exist.
QStringList GridLines(QWidget& dialog) {
  auto* grid = Control<QTableWidget>(dialog, "grdInfo");
  QStringList lines;
  for (int r = 0; r < grid->rowCount(); ++r) {
    lines << grid->item(r, 0)->text() + "=" + grid->item(r, 1)->text().trimmed();
  }
  return lines;
}

// Clicks IOP and waits for the test (and its questions) to end.
bool RunIop(ui::TDriveInfo& dialog) {
  // The spy is attached before the click, so a finish signalled during the click itself is still
  // counted.
  QSignalSpy finished(&dialog, &ui::TDriveInfo::iopFinished);
  Control<QPushButton>(dialog, "cmdIOP")->click();
  // While the test runs, Query and IOP must both be disabled; either one enabled counts as a
  // failure.
  if (dialog.IopRunning()) {
    // Nothing else may send commands meanwhile.
    if (Control<QPushButton>(dialog, "cmdQuery")->isEnabled()) return false;
    if (Control<QPushButton>(dialog, "cmdIOP")->isEnabled()) return false;
  }
  // wait() only sees signals arriving after it starts, so the count catches one already emitted;
  // waits up to 20000 ms.
  return finished.wait(20000) || finished.count() > 0;
}

class DriveInfoTest : public QObject {
  Q_OBJECT

 private slots:
  void rows() {
    auto rig = Rig("dvd-rom:empty");
    MemorySettingsStore settings;
    ui::TDriveInfo dialog(*rig.dev, settings);
    dialog.cmdQueryClick();
    const QStringList lines = GridLines(dialog);
    QVERIFY(lines.contains("VID=VIRTUAL"));
    QVERIFY(lines.contains("Region=Unset"));
    QVERIFY(lines.contains("RPC Scheme=RPC II"));
    QVERIFY(lines.contains("FlashROM Manufacturer ID=BF"));
    // Exactly one Burst Rate row, whatever its value.
    QVERIFY(lines.filter("Burst Rate=").size() == 1);
  }

  void iopWithAWornLaser() {
    // Readings of 1000 to 850 and 1000 to 1310 match the expected 15.00 % and 31.00 %: gaps of 150
    // and 310 out of 1000.
    auto rig = JsonRig(
        R"({"drive": {"laserPower": {"cd": [1000, 850], "dvd": [1000, 1310]}}, "disc": "empty"})");
    MemorySettingsStore settings;
    ui::TDriveInfo dialog(*rig.dev, settings);
    ScriptedPrompter prompts;
    dialog.SetPrompter(prompts);
    dialog.cmdQueryClick();
    // Saved so the check below proves the IOP put the device timeout back.
    const float timeout = rig.dev->Timeout();
    QVERIFY(RunIop(dialog));
    QCOMPARE(GridLines(dialog), QStringList({"CD Decayed=15.00 %", "DVD Decayed=31.00 %"}));
    // With no disc in the drive there is nothing to ask, so no message box at all.
    QVERIFY(prompts.boxes.empty());
    QCOMPARE(rig.dev->Timeout(), timeout);
    QVERIFY(Control<QPushButton>(dialog, "cmdQuery")->isEnabled());
    QVERIFY(Control<QPushButton>(dialog, "cmdIOP")->isEnabled());
  }

  void iopAsksToTakeTheDiscOut() {
    auto rig = Rig("cd-r");
    MemorySettingsStore settings;
    ui::TDriveInfo dialog(*rig.dev, settings);
    ScriptedPrompter prompts;
    // Answering the prompt empties the tray through the rig, which is captured by reference and
    // outlives the dialog.
    prompts.answer = [&](const QString&) {
      rig.drive->ChangeDisc(std::nullopt);  // the user takes the disc off the open tray
      return true;
    };
    dialog.SetPrompter(prompts);
    QVERIFY(RunIop(dialog));
    QCOMPARE(prompts.Last("confirm"), QString("Please remove disc !"));
    QCOMPARE(GridLines(dialog), QStringList({"CD Decayed=7.00 %", "DVD Decayed=7.00 %"}));
    // Once the disc is out, the test is expected to finish with the tray closed.
    QVERIFY(TrayClosed(*rig.dev));
  }

  void iopDeclinedLeavesTheTrayOpenAndTheGridAlone() {
    auto rig = Rig("cd-r");
    MemorySettingsStore settings;
    ui::TDriveInfo dialog(*rig.dev, settings);
    ScriptedPrompter prompts;
    // Declining the prompt must leave the tray open and the earlier rows untouched.
    prompts.answer = [](const QString&) { return false; };
    dialog.SetPrompter(prompts);
    dialog.cmdQueryClick();
    const QStringList before = GridLines(dialog);
    QVERIFY(RunIop(dialog));
    QCOMPARE(GridLines(dialog), before);
    QVERIFY(TrayOpen(*rig.dev));
  }

  void iopWithTheTrayStuck_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    // Each message is matched as a prefix of the last error box.
    QTest::newRow("stuck open") << R"({"drive": {"tray": "stuck-open"}})"
                                << "The drive's tray does not close";
    QTest::newRow("no tray state") << R"({"drive": {"eventStatus": false}})"
                                   << "The drive's tray does not close";
    QTest::newRow("no laser report") << R"({"drive": "foreign"})"
                                     << "Your drive does not support this feature !";
  }
  void iopWithTheTrayStuck() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    auto rig = JsonRig(json.toStdString());
    MemorySettingsStore settings;
    ui::TDriveInfo dialog(*rig.dev, settings);
    ScriptedPrompter prompts;
    dialog.SetPrompter(prompts);
    QVERIFY(RunIop(dialog));
    QVERIFY(prompts.Last("error").startsWith(message));
    // No Query ran and the IOP failed, so the grid stays empty.
    QCOMPARE(GridLines(dialog), QStringList());
  }

  void closingStopsARunningTest() {
    auto rig = Rig("empty");
    MemorySettingsStore settings;
    // Held in a unique_ptr so it can be destroyed while the worker may still be posting.
    auto dialog = std::make_unique<ui::TDriveInfo>(*rig.dev, settings);
    Control<QPushButton>(*dialog, "cmdIOP")->click();
    // Rejecting the dialog must stop the running test at once.
    dialog->reject();
    QVERIFY(!dialog->IopRunning());
    dialog.reset();
    // Runs the event loop briefly so anything queued from the worker is delivered after the dialog
    // is gone.
    QTest::qWait(10);  // nothing posted by the worker reaches the closed dialog
  }
};

const RegisterTest<DriveInfoTest> kDriveInfoTest;

}  // namespace
}  // namespace dorvex::uitest

#include "drive_info_test.moc"
