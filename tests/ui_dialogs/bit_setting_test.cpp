// TBitSetting: the disc's book type and the drive's setting, a change kept by the drive, and
// Write Now on a DVD+RW (confirmed, declined, and refused for a disc swapped since the Query).
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "dialog_rig.h"
#include "drive/identify/disc_kind.h"
#include "test_objects.h"
#include "ui/dialogs/bit_setting_dialog.h"
#include "virtual_rig.h"

namespace dorvex::uitest {
namespace {

using testrig::DiscOf;
using testrig::Rig;

// Snapshot of the dialog after a step: the three texts plus whether Save, Write Now and the
// book-type list are enabled.
struct View {
  QString disc, book, status;
  bool change, writeNow, list;
};

// Looks each control up by object name on every call, so a snapshot taken after a click reflects
// that click; the order of fields matches View.
View Look(QWidget& d) {
  return {Control<QLineEdit>(d, "txtDiscType")->text(),
          Control<QLineEdit>(d, "txtBookType")->text(),
          Control<QStatusBar>(d, "Sbar")->currentMessage(),
          Control<QPushButton>(d, "cmdSave")->isEnabled(),
          Control<QPushButton>(d, "cmdChangeNow")->isEnabled(),
          Control<QComboBox>(d, "cboBookTypeTo")->isEnabled()};
}

class BitSettingTest : public QObject {
  Q_OBJECT

 private slots:
  // One row per disc spec. Change is expected only for a blank DVD+R and for DVD+RW, blank or
  // written. Write Now is expected only for DVD+RW. Every other row expects both disabled, and
  // some also expect a status text explaining the refusal.
  void queryOfEachDisc_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("writeNow");
    // A CD and an empty drive leave the book field and status empty, unlike a DVD-R, which gets a
    // book type and a refusal message.
    QTest::newRow("cd") << "cd-r"
                        << "CDR"
                        << ""
                        << "" << false << false;
    QTest::newRow("empty") << "empty"
                           << "NO MEDIA"
                           << ""
                           << "" << false << false;
    QTest::newRow("dvd-r") << "dvd-r"
                           << "DVD-R"
                           << "DVD-R"
                           << "It's for DVD+R/+RW disc only." << false << false;
    QTest::newRow("written dvd+r") << "dvd+r"
                                   << "DVD+R"
                                   << "DVD+R"
                                   << "Disc is not empty !" << false << false;
    QTest::newRow("blank dvd+r") << "dvd+r-blank"
                                 << "DVD+R"
                                 << "DVD+R"
                                 << "" << true << false;
    QTest::newRow("dvd+rw") << "dvd+rw"
                            << "DVD+RW"
                            << "DVD+RW"
                            << "" << true << true;
    QTest::newRow("blank dvd+rw") << "dvd+rw-blank"
                                  << "DVD+RW"
                                  << "DVD+RW"
                                  << "" << true << true;
    // The disc is the same DVD+RW as above, but the foreign drive spec turns both buttons off and
    // reports that the firmware does not support it.
    QTest::newRow("other firmware") << "foreign:dvd+rw"
                                    << "DVD+RW"
                                    << "DVD+RW"
                                    << "F/W not support !" << false << false;
  }
  void queryOfEachDisc() {
    QFETCH(QString, spec);
    auto rig = Rig(spec.toStdString());
    ui::TBitSetting dialog(*rig.dev);
    // Both buttons must start disabled: Save and Write Now are offered only once a Query has read
    // the disc.
    QVERIFY(!Look(dialog).change && !Look(dialog).writeNow);  // nothing before a Query
    Control<QPushButton>(dialog, "cmdQuery")->click();
    const View v = Look(dialog);
    QTEST(v.disc, "disc");
    QTEST(v.book, "book");
    QTEST(v.status, "status");
    QTEST(v.change, "change");
    QTEST(v.writeNow, "writeNow");
    // The target list is enabled exactly when Save is, whatever the row expects.
    QCOMPARE(v.list, v.change);
  }

  void changeIsKeptByTheDrive() {
    auto rig = Rig("dvd+r-blank");
    ui::TBitSetting dialog(*rig.dev);
    Control<QPushButton>(dialog, "cmdQuery")->click();
    // After a Query the list shows the drive's current setting, NORMAL for this fresh rig; index 1
    // is the DVD-ROM entry read back below.
    QCOMPARE(Control<QComboBox>(dialog, "cboBookTypeTo")->currentText(), QString("NORMAL"));
    Control<QComboBox>(dialog, "cboBookTypeTo")->setCurrentIndex(1);
    Control<QPushButton>(dialog, "cmdSave")->click();
    QCOMPARE(Look(dialog).status, QString("BookType changed successfully !"));

    // A second dialog on the same device reads the setting anew, so it shows DVD-ROM only if the
    // drive itself stored the change.
    ui::TBitSetting again(*rig.dev);
    Control<QPushButton>(again, "cmdQuery")->click();
    QCOMPARE(Control<QComboBox>(again, "cboBookTypeTo")->currentText(), QString("DVD-ROM"));
  }

  void writeNowRewritesTheQueriedDisc() {
    auto rig = Rig("dvd+rw");
    ui::TBitSetting dialog(*rig.dev);
    ScriptedPrompter prompts;
    dialog.SetPrompter(prompts);
    Control<QPushButton>(dialog, "cmdQuery")->click();
    Control<QComboBox>(dialog, "cboBookTypeTo")->setCurrentIndex(1);
    Control<QPushButton>(dialog, "cmdChangeNow")->click();
    // The confirmation names the target book type before anything is written.
    QVERIFY(prompts.Last("confirm").contains("DVD-ROM"));
    const View v = Look(dialog);
    QCOMPARE(v.status, QString("BookType changed successfully !"));
    QCOMPARE(v.disc, QString("DVD+RW"));
    // The book field is refreshed from the disc after the write.
    QCOMPARE(v.book, QString("DVD-ROM"));  // read back from the disc
    // Checks the disc through the device directly, not through the dialog's text.
    QCOMPARE(DvdBookType(*rig.dev), DiscKind::kDvdRom);
  }

  void writeNowDeclinedWritesNothing() {
    auto rig = Rig("dvd+rw");
    ui::TBitSetting dialog(*rig.dev);
    ScriptedPrompter prompts;
    // Every confirmation is answered No.
    prompts.answer = [](const QString&) { return false; };
    dialog.SetPrompter(prompts);
    Control<QPushButton>(dialog, "cmdQuery")->click();
    Control<QComboBox>(dialog, "cboBookTypeTo")->setCurrentIndex(1);
    Control<QPushButton>(dialog, "cmdChangeNow")->click();
    QCOMPARE(DvdBookType(*rig.dev), DiscKind::kDvdPlusRw);
    // Declining leaves Write Now enabled, so the user can try again without another Query.
    QVERIFY(Look(dialog).writeNow);
  }

  void writeNowRefusesADiscSwappedSinceTheQuery() {
    auto rig = Rig("dvd+rw");
    ui::TBitSetting dialog(*rig.dev);
    ScriptedPrompter prompts;
    dialog.SetPrompter(prompts);
    Control<QPushButton>(dialog, "cmdQuery")->click();
    // The new disc has the same kind as the old one, so the refusal expected below cannot rest on
    // the disc type alone.
    rig.drive->ChangeDisc(DiscOf("dvd+rw"));
    Control<QComboBox>(dialog, "cboBookTypeTo")->setCurrentIndex(1);
    Control<QPushButton>(dialog, "cmdChangeNow")->click();
    QCOMPARE(Look(dialog).status, QString("The disc was changed: Query it first."));
    // Both buttons are turned off, which forces a new Query before any write.
    QVERIFY(!Look(dialog).writeNow && !Look(dialog).change);
    // The swapped-in disc keeps its book type.
    QCOMPARE(DvdBookType(*rig.dev), DiscKind::kDvdPlusRw);
  }
};

// A namespace-scope constant, constructed during static initialization before main runs.
const RegisterTest<BitSettingTest> kBitSettingTest;

}  // namespace
}  // namespace dorvex::uitest

#include "bit_setting_test.moc"
