// TDiscInfo on virtual drives: the rows of a CD-R, a DVD+R DL and a pressed DVD, a fresh grid
// for every Query, the copy text and the size kept in the settings.
#include "drive/info/disc_info.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "dialog_rig.h"
#include "drive/commands/tray.h"
#include "test_objects.h"
#include "ui/dialogs/disc_info_dialog.h"
#include "virtual_rig.h"

namespace dorvex::uitest {
namespace {

using testrig::Rig;

// The grid's cells of the row whose caption is `caption`; empty when there is none.
QString Cell(QTableWidget& grid, const QString& caption, int column = 1) {
  // Scans every row for the first one whose caption cell matches; rows without a caption item are
  // skipped.
  for (int r = 0; r < grid.rowCount(); ++r) {
    if (grid.item(r, 0) != nullptr && grid.item(r, 0)->text() == caption) {
      // A matching row with no item in the asked column gives an empty string rather than the
      // marker.
      return grid.item(r, column) != nullptr ? grid.item(r, column)->text() : QString();
    }
  }
  // The marker text lets data rows such as "cd-r no layers" expect a row to be absent.
  return QString("(no row)");
}

class DiscInfoTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row names a disc spec, a caption and the trimmed value expected beside it. A value of
  // "(no row)" means the caption must not appear for that disc, such as layers on a CD-R or write
  // speed on a pressed DVD.
  void rowsOfEachDisc_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::newRow("cd-r type") << "cd-r"
                               << "Disc Type"
                               << "CDR";
    QTest::newRow("cd-r maker") << "cd-r"
                                << "Manufacturer"
                                << "Taiyo Yuden Company Limited";
    QTest::newRow("cd-r media id") << "cd-r"
                                   << "Media ID"
                                   << "97:24:01";
    QTest::newRow("cd-r capacity") << "cd-r"
                                   << "Capacity"
                                   << "702.80 MB";
    QTest::newRow("cd-r no layers") << "cd-r"
                                    << "Number of Layers"
                                    << "(no row)";
    QTest::newRow("dl book type") << "dvd+r-dl"
                                  << "Book Type"
                                  << "DVD+R DL";
    QTest::newRow("dl layers") << "dvd+r-dl"
                               << "Number of Layers"
                               << "2";
    QTest::newRow("dl layer 0") << "dvd+r-dl"
                                << "Layer 0 Capacity"
                                << "3.98 GB";
    QTest::newRow("dl track path") << "dvd+r-dl"
                                   << "Track Path"
                                   << "OTP";
    QTest::newRow("dl media id") << "dvd+r-dl"
                                 << "Media ID"
                                 << "MKM003";
    QTest::newRow("pressed protection") << "dvd-rom"
                                        << "Protection System"
                                        << "CSS/CPPM";
    QTest::newRow("pressed region") << "dvd-rom"
                                    << "Region"
                                    << "2";
    QTest::newRow("pressed no write speed") << "dvd-rom"
                                            << "Maximum Write Speed"
                                            << "(no row)";
    QTest::newRow("pressed no track path") << "dvd-rom"
                                           << "Track Path"
                                           << "(no row)";
  }
  // A fresh rig and settings store per row, so no row sees another's query.
  void rowsOfEachDisc() {
    QFETCH(QString, spec);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    auto rig = Rig(spec.toStdString());
    MemorySettingsStore settings;
    ui::TDiscInfo dialog(*rig.dev, settings);
    // Calls the click handler directly instead of clicking the button.
    dialog.cmdQueryClick();
    auto* grid = Control<QTableWidget>(dialog, "grdInfo");
    QVERIFY(grid != nullptr);
    // Values are compared trimmed because the grid may pad them.
    QCOMPARE(Cell(*grid, caption).trimmed(), value);
    // The grid shows every row the dialog holds, no more and no fewer: one caption column and one
    // value column.
    QCOMPARE(grid->rowCount(), static_cast<int>(dialog.Rows().size()));
    QCOMPARE(grid->columnCount(), 2);
  }

  // The rows of the dialog are the core's rows, all of them, in order.
  void gridHoldsTheCoresRows() {
    auto rig = Rig("dvd+r-dl");
    // A second rig of the same spec gives the core query its own device, so it sends nothing to
    // the drive the dialog is using.
    auto reference = Rig("dvd+r-dl");
    MemorySettingsStore settings;
    ui::TDiscInfo dialog(*rig.dev, settings);
    dialog.cmdQueryClick();
    // Compares the whole list, so order and count must match as well as content.
    QCOMPARE(dialog.Rows(), QueryDiscInfo(*reference.dev).rows);
    QCOMPARE(dialog.DiscKind(), DiscKind::kDvdPlusRDl);
  }

  void eachQueryStartsFromAnEmptyGrid() {
    auto rig = Rig("cd-r");
    MemorySettingsStore settings;
    ui::TDiscInfo dialog(*rig.dev, settings);
    dialog.cmdQueryClick();
    auto* grid = Control<QTableWidget>(dialog, "grdInfo");
    QVERIFY(grid->rowCount() > 10);
    // Takes the disc out. The second Query must replace the earlier rows, leaving just the single
    // NO MEDIA row instead of appending to more than ten old ones.
    rig.drive->ChangeDisc(std::nullopt);
    dialog.cmdQueryClick();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QString("Disc Type"));
    QCOMPARE(grid->item(0, 1)->text().trimmed(), QString("NO MEDIA"));
  }

  void copyPutsPaddedRowsOnTheClipboard() {
    auto rig = Rig("dvd-rom");
    MemorySettingsStore settings;
    ui::TDiscInfo dialog(*rig.dev, settings);
    Control<QPushButton>(dialog, "cmdCopy")->click();
    // Copy with nothing queried is expected to leave the clipboard empty.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());  // nothing queried yet

    Control<QPushButton>(dialog, "cmdQuery")->click();
    Control<QPushButton>(dialog, "cmdCopy")->click();
    const QString text = QGuiApplication::clipboard()->text();
    // Captions are padded to 36 columns before the tab: "Disc Type" is 9 characters plus 27
    // spaces, and "Region" is 6 plus 30. Rows end in CR LF.
    QVERIFY(text.startsWith("Disc Type" + QString(27, ' ') + "\tDVD-ROM"));
    QVERIFY(text.contains("Region" + QString(30, ' ') + "\t2\r\n"));
    // The clipboard text must be exactly the core's copy text for the same rows.
    QCOMPARE(text, QString::fromLatin1(InfoRowsCopyText(dialog.Rows()).c_str()));
  }

  void sizeIsKeptAndNeverLargerThanTheScreen() {
    auto rig = Rig("empty");
    MemorySettingsStore settings;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // A stored width 4000 pixels wider than the screen must be shrunk to fit it.
    settings.WriteInt("Dorvex", "DISCINFO_WIDTH", screen.width() + 4000);
    settings.WriteInt("Dorvex", "DISCINFO_HEIGHT", 450);
    {
      ui::TDiscInfo dialog(*rig.dev, settings);
      QVERIFY(dialog.width() <= screen.width());
      // The stored height of 450 is expected back within a 10-pixel margin.
      QVERIFY(dialog.height() >= 440 && dialog.height() <= 450);
      // Leaving the block destroys the dialog after this resize, and the width must then be saved
      // as at least 520.
      dialog.resize(520, 400);
    }
    int32_t width = 0;
    QVERIFY(settings.ReadInt("Dorvex", "DISCINFO_WIDTH", width));
    QVERIFY(width >= 520);
    // With a negative stored width the dialog is expected to open 497 pixels wide.
    settings.WriteInt("Dorvex", "DISCINFO_WIDTH", -5);  // a broken value is left alone
    ui::TDiscInfo again(*rig.dev, settings);
    QCOMPARE(again.width(), 497);
  }
};

const RegisterTest<DiscInfoTest> kDiscInfoTest;

}  // namespace
}  // namespace dorvex::uitest

#include "disc_info_test.moc"
