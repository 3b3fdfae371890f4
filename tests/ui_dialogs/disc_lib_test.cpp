// TDiscLib: the firmware's media table in three columns, and the refusal on DVD writers.
#include <QTableWidget>
#include <QTest>

#include "dialog_rig.h"
#include "test_objects.h"
#include "ui/dialogs/disc_lib_dialog.h"
#include "virtual_rig.h"

namespace dorvex::uitest {
namespace {

using testrig::Rig;

// Runs only through Qt's test slots below; each test builds its own rig and settings store.
class DiscLibTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheMediaWithTheirMakers() {
    // A CD drive spec with a CD-R, for which the media table is expected.
    auto rig = Rig("cd-rw:cd-r");
    MemorySettingsStore settings;
    ui::TDiscLib dialog(*rig.dev, settings);
    dialog.cmdQueryClick();
    auto* grid = Control<QTableWidget>(dialog, "grdInfo");
    // Three columns: the caption, the medium, which must name CD-R, and a maker cell that must not
    // be empty.
    QCOMPARE(grid->columnCount(), 3);
    QVERIFY(grid->rowCount() >= 3);
    QCOMPARE(grid->item(0, 0)->text(), QString("Supported Media List 1"));
    QVERIFY(grid->item(0, 1)->text().contains("CD-R"));
    QVERIFY(!grid->item(0, 2)->text().isEmpty());
    // The grid and the dialog's own row list stay the same length.
    QCOMPARE(grid->rowCount(), static_cast<int>(dialog.Rows().size()));
  }

  void dvdWritersAreRefused() {
    // A writer spec: the query must stop with a warning before any row is filled.
    auto rig = Rig("writer:cd-r");
    MemorySettingsStore settings;
    ui::TDiscLib dialog(*rig.dev, settings);
    ScriptedPrompter prompts;
    dialog.SetPrompter(prompts);
    dialog.cmdQueryClick();
    QVERIFY(prompts.Last("warn").startsWith("Sorry ! For safety consideration"));
    QCOMPARE(Control<QTableWidget>(dialog, "grdInfo")->rowCount(), 0);
    // The refusal leaves both the grid and the stored rows empty.
    QVERIFY(dialog.Rows().empty());
  }
};

const RegisterTest<DiscLibTest> kDiscLibTest;

}  // namespace
}  // namespace dorvex::uitest

#include "disc_lib_test.moc"
