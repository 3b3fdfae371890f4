// The window's logic without widgets: reading the range and sum boxes, and the stored choices.
#include <sys/stat.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "drive/identify/disc_state.h"
#include "engines/session/prepare_test.h"
#include "ui/dialogs/prompter.h"
#include "ui/main/column_font.h"
#include "ui/main/disc_setup.h"
#include "ui/main/pages/page.h"
#include "ui/main/qt_settings_store.h"
#include "ui/main/range_form.h"
#include "ui/main/user_dialogs.h"
#include "ui/main/window_placement.h"
#include "ui/main/window_settings.h"
#include "ui/main/write_confirmation.h"
#include "virtual/virtual_backend.h"

using namespace dorvex;
using namespace dorvex::ui;

// Most slots hand plain values to the range, sum, page, placement and settings functions, or to a
// file store in a temporary folder, and compare what comes back.
class LogicTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The window asks before exactly the tests whose preparation finds that they write.
  // A stored window place from a settings file: kept when it fits a screen, otherwise shrunk
  // and moved onto one; never past a screen's edge, never an overflowing size.
  void WindowPlaceFitsTheScreens_data() {
    // Each row holds the four stored integers in this order; the test reads them back by index.
    QTest::addColumn<QList<int>>("stored");  // left, top, width, height
    QTest::addColumn<QRect>("placed");
    // Two screens side by side: 1366x768 (primary) and 1920x1080 to its right.
    QTest::newRow("fits") << QList<int>{100, 100, 800, 500} << QRect(100, 100, 800, 500);
    QTest::newRow("on the second screen")
        << QList<int>{1500, 200, 1000, 700} << QRect(1500, 200, 1000, 700);
    // A height of 785 exceeds the primary's 768 less the 20-row top margin, so it shrinks to 748
    // and the top moves up from 40 to 20.
    QTest::newRow("taller than the screen")
        << QList<int>{0, 40, 1020, 785} << QRect(0, 20, 1020, 748);
    // The window spans x 1200 to 2000, so 166 columns are on the primary and 634 on the second; it
    // moves to the second screen's left edge at 1366 and keeps its size.
    QTest::newRow("mostly on the second screen")
        << QList<int>{1200, 100, 800, 500} << QRect(1366, 100, 800, 500);
    // Its bottom at 1100 passes 768, so the top becomes 768 - 500 = 268.
    QTest::newRow("past the bottom") << QList<int>{100, 600, 800, 500} << QRect(100, 268, 800, 500);
    // Centring uses the primary's area below the margin: x = (1366 - 800) / 2 = 283, y = 20 + (748
    // - 500) / 2 = 144.
    QTest::newRow("past every screen: centred on the primary")
        << QList<int>{5000, 3000, 800, 500} << QRect(283, 144, 800, 500);
    QTest::newRow("far negative") << QList<int>{-29490, 0, 800, 500} << QRect(283, 144, 800, 500);
    // Sums of these values pass the int range; the result is the primary's whole area below the
    // margin.
    QTest::newRow("largest integers")
        << QList<int>{2147483647, 2147483647, 2147483647, 2147483647} << QRect(0, 20, 1366, 748);
    // The 400x300 minimum replaces a smaller size while the stored corner stays.
    QTest::newRow("below the minimum") << QList<int>{10, 30, 50, 20} << QRect(10, 30, 400, 300);
    // A zero or negative size falls back to the 1000x600 default, centred: x = (1366 - 1000) / 2 =
    // 183, y = 20 + (748 - 600) / 2 = 94.
    QTest::newRow("nothing stored") << QList<int>{0, 0, 0, 0} << QRect(183, 94, 1000, 600);
    QTest::newRow("negative size") << QList<int>{10, 10, -5, 600} << QRect(183, 94, 1000, 600);
  }
  void WindowPlaceFitsTheScreens() {
    QFETCH(QList<int>, stored);
    QFETCH(QRect, placed);
    // Fixed screen rectangles keep the results independent of the machine's real screens.
    const QList<QRect> screens{QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1080)};
    // After the screens come the minimum size, the default size for unusable stored values, and
    // margins; the rows above never place a top inside the first 20 rows.
    const QRect got = PlaceWindow({stored[0], stored[1], stored[2], stored[3]}, screens,
                                  QSize(400, 300), QSize(1000, 600), QMargins(0, 20, 0, 0));
    QCOMPARE(got, placed);
  }

  // Error-rate and groove appear once per disc and performance four times, once per sub-kind: 3
  // discs x 6 x 4 box states = 72 rows.
  void WriteQuestionFollowsThePreparedTest_data() {
    QTest::addColumn<QString>("disc");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("perfKind");
    QTest::addColumn<bool>("writeBox");
    QTest::addColumn<bool>("simulation");
    const int kinds[] = {int(TestKind::kErrorRate), int(TestKind::kGroove),
                         int(TestKind::kPerformance)};
    const PerfTestKind perfKinds[] = {PerfTestKind::kAll, PerfTestKind::kTransferRate,
                                      PerfTestKind::kFullStroke, PerfTestKind::kAllSeeks};
    for (const char* disc : {"cd-r-blank", "cd-rw", "dvd+r-blank"}) {
      for (int kind : kinds) {
        for (PerfTestKind perf : perfKinds) {
          // Sub-kinds only vary for performance tests; the other kinds keep only kAll so no row
          // repeats.
          if (kind != int(TestKind::kPerformance) && perf != PerfTestKind::kAll) continue;
          // The two low bits of box give every combination of the write box (bit 0) and the
          // simulation box (bit 1).
          for (int box = 0; box < 4; ++box) {
            QTest::addRow("%s %d %d %d", disc, kind, int(perf), box)
                << QString(disc) << kind << int(perf) << bool(box & 1) << bool(box & 2);
          }
        }
      }
    }
  }
  void WriteQuestionFollowsThePreparedTest() {
    QFETCH(QString, disc);
    QFETCH(int, kind);
    QFETCH(int, perfKind);
    QFETCH(bool, writeBox);
    QFETCH(bool, simulation);
    std::string error;
    Backends backends;
    // error receives any failure text, which is shown if selecting drive 0 fails.
    backends.extra.push_back(MakeVirtualBackend({disc.toStdString()}, 0.0, error));
    AtapiDevice dev(TransportMode::Spti, std::move(backends));
    QVERIFY2(dev.SelectDrive(0), error.c_str());
    // The request as the window reads it from the page.
    TestRequest r;
    r.kind = static_cast<TestKind>(kind);
    r.range = ScanRange{0, 4000, "0", "FA0"};
    r.perfKind = static_cast<PerfTestKind>(perfKind);
    r.writeFirst = writeBox;
    // A blank disc makes the request a write test whether or not the box is ticked.
    r.writeTest = DiscBlank(dev) || writeBox;
    r.simulation = simulation;
    const Preparation prepared = PrepareTest(dev, r, {});
    QVERIFY2(prepared.test, prepared.refusal.c_str());
    // Both the quick WritesDisc check and whether a question is returned must agree with what the
    // preparation decided about writing.
    QCOMPARE(WritesDisc(r), prepared.test->writesDisc);
    QCOMPARE(WriteQuestion(r, "drive", "disc").has_value(), prepared.test->writesDisc);
  }

  // The pages keep the numbers --page, the save types and the control names use; a number of
  // no page (the "no test yet" 127 among them) gives none, and each page starts its own test.
  void PagesKeepTheirNumbers() {
    // An empty page marks numbers that must map to no page; the reverse mapping is checked only
    // for real pages.
    const struct {
      int number;
      std::optional<Page> page;
    } cases[] = {{0, Page::kErrorRate},  {1, Page::kGroove}, {2, Page::kPerformance},
                 {-1, std::nullopt},     {3, std::nullopt},  {kNoPageNumber, std::nullopt},
                 {1 << 20, std::nullopt}};
    for (const auto& c : cases) {
      QCOMPARE(PageOfNumber(c.number), c.page);
      if (c.page) QCOMPARE(PageNumber(*c.page), c.number);
    }
    // Each page maps to its test and back to the same page.
    for (const Page page : kPages) QCOMPARE(PageOfTest(TestOfPage(page)), page);
    // The key joins the page's name with CD when the flag is true and DVD when it is false.
    QCOMPARE(SpeedKey(Page::kErrorRate, true), std::string("BLER_SPEED_CD"));
    QCOMPARE(SpeedKey(Page::kGroove, false), std::string("ATIP_SPEED_DVD"));
  }

  void MsfBoxes_data() {
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("f");
    QTest::addColumn<int>("lba");  // -1: refused
    QTest::addColumn<QString>("refusal");
    // The first block, LBA 0, sits at 00:02:00, so the LBA is (minutes x 60 + seconds) x 75 +
    // frames - 150.
    QTest::newRow("first block") << "0"
                                 << "2"
                                 << "0" << 0 << "";
    QTest::newRow("0:0:0 is before the first block") << "0"
                                                     << "0"
                                                     << "0" << -1
                                                     << "Start time is before 00:02:00, the first "
                                                        "block (LBA 0).";
    // 0:1:74 gives 149 - 150 = -1, one frame before the first block.
    QTest::newRow("the frame before 00:02:00") << "0"
                                               << "1"
                                               << "74" << -1
                                               << "Start time is before 00:02:00, the first "
                                                  "block (LBA 0).";
    // (79 x 60 + 59) x 75 + 74 - 150 = 359849, which is 57DA9 in hexadecimal as used below.
    QTest::newRow("end of a 80 minute CD") << "79"
                                           << "59"
                                           << "74" << 359849 << "";
    QTest::newRow("seconds 60") << "1"
                                << "60"
                                << "0" << -1 << "Start seconds must be below 60.";
    QTest::newRow("frames 75") << "1"
                               << "0"
                               << "75" << -1 << "Start frames must be below 75.";
    QTest::newRow("empty box") << ""
                               << "0"
                               << "0" << -1
                               << "Start time needs whole numbers of minutes, seconds and frames.";
    QTest::newRow("negative") << "-1"
                              << "0"
                              << "0" << -1
                              << "Start time needs whole numbers of minutes, seconds and frames.";
    // 999999999 minutes x 4500 frames each lies far past 7FFFFFFF.
    QTest::newRow("beyond 7FFFFFFFh")
        << "999999999"
        << "0"
        << "0" << -1 << "Start time is beyond the last block address.";
  }
  void MsfBoxes() {
    QFETCH(QString, m);
    QFETCH(QString, s);
    QFETCH(QString, f);
    QFETCH(int, lba);
    QFETCH(QString, refusal);
    // The second argument, "Start", names the box in every refusal text checked above.
    const auto read = ReadMsfBoxes({m.toStdString(), s.toStdString(), f.toStdString()}, "Start");
    if (lba < 0) {
      QVERIFY(!read);
      QCOMPARE(QString::fromStdString(read.refusal), refusal);
    } else {
      QVERIFY(read);
      QCOMPARE(*read.value, lba);
    }
  }

  // The LBA box is read as hexadecimal, with or without a 0x prefix and in either case, up to
  // 7FFFFFFF.
  void LbaBoxes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("lba");  // -1: refused
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("upper and lower case") << "57dA9" << qint64(0x57DA9);
    QTest::newRow("0x prefix") << "0x1F40" << qint64(0x1F40);
    // Leading zeros do not count against the value: fourteen characters still read as 57DA9.
    QTest::newRow("leading zeros") << "00000000057DA9" << qint64(0x57DA9);
    QTest::newRow("largest") << "7FFFFFFF" << qint64(0x7FFFFFFF);
    // 80000000 is one past the largest accepted value, 7FFFFFFF.
    QTest::newRow("above 7FFFFFFFh") << "80000000" << qint64(-1);
    QTest::newRow("nine digits") << "100000000" << qint64(-1);
    QTest::newRow("not hexadecimal") << "12G" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("minus") << "-1" << qint64(-1);
  }
  void LbaBoxes() {
    QFETCH(QString, text);
    QFETCH(qint64, lba);
    const auto read = ReadLbaBox(text.toStdString(), "End LBA");
    // Refused rows must leave the value empty, and accepted rows must carry the exact number.
    QCOMPARE(read.value.has_value(), lba >= 0);
    if (lba >= 0) QCOMPARE(qint64(*read.value), lba);
  }

  void SumBoxes() {
    // Spaces around the number are accepted, and both ends of 1 to 32767 are inside the range.
    for (const char* good : {"1", "8", "32767", " 16 "}) QVERIFY2(ReadSumBox(good), good);
    // Zero, one past the top, negatives, empty text, letters and fractions all give the same
    // refusal.
    for (const char* bad : {"0", "32768", "-1", "", "abc", "1.5"}) {
      const auto read = ReadSumBox(bad);
      QVERIFY2(!read, bad);
      QCOMPARE(read.refusal, std::string("PI/PIF sum must be between 1 and 32767 !"));
    }
  }

  // Boxes read in one mode give a range, and the agreeing boxes fill the other mode's fields with
  // that same range.
  void BoxesAgreeWithTheirMode() {
    RangeBoxes msf;
    msf.mode = RangeMode::kMsf;
    msf.start = {"0", "2", "0"};
    msf.end = {"79", "59", "74"};
    const auto range = ReadRangeBoxes(msf);
    QVERIFY(range);
    // 79:59:74 is LBA 359849, shown as 57DA9 with no padding; the start 0:2:0 becomes 0.
    const RangeBoxes agreed = AgreeingBoxes(msf, *range.value);
    QCOMPARE(agreed.lbaStart, std::string("0"));
    QCOMPARE(agreed.lbaEnd, std::string("57DA9"));

    RangeBoxes lba;
    lba.mode = RangeMode::kLba;
    lba.lbaStart = "0";
    lba.lbaEnd = "57DA9";
    // In the other direction, LBA 57DA9 shows as 79:59:74.
    const RangeBoxes shown = AgreeingBoxes(lba, *ReadRangeBoxes(lba).value);
    QCOMPARE(shown.end.minute + ":" + shown.end.second + ":" + shown.end.frame,
             std::string("79:59:74"));

    // Filling with a size of 0x1000 writes the end LBA as six zero-padded hex digits and sets the
    // start seconds to 2, the first block's time.
    const RangeBoxes filled = FilledBoxes(lba, 0x1000);
    QCOMPARE(filled.lbaEnd, std::string("001000"));
    QCOMPARE(filled.start.second, std::string("2"));
    QVERIFY(filled.mode == RangeMode::kLba);  // "Check Size" keeps the mode
  }

  // SpeedIndexFor keeps an index that lies inside the given list length and gives 0, "Max",
  // otherwise; SpeedOfEntry reads "Max" as 0.
  void SpeedEntries() {
    QCOMPARE(CdSpeedEntries().size(), size_t(12));
    QCOMPARE(DvdSpeedEntries().size(), size_t(8));
    QCOMPARE(SpeedOfEntry("Max"), 0.0f);
    QCOMPARE(SpeedOfEntry("16x"), 16.0f);
    QCOMPARE(SpeedIndexFor(11, 8), 0);  // a CD index on the DVD list selects "Max"
    QCOMPARE(SpeedIndexFor(-2, 12), 0);
    QCOMPARE(SpeedIndexFor(7, 8), 7);
  }

  // An empty memory store yields only defaults, which are the values a first start shows.
  void FirstRunDefaults() {
    MemorySettingsStore store;
    const WindowSettings s = LoadWindowSettings(store);
    QCOMPARE(s.spti, 0);
    QCOMPARE(s.lastDrive, 0);
    QCOMPARE(s.blerErrorValue, 1);
    QCOMPARE(s.blerErrorColor, 0x8000u);
    QCOMPARE(s.bler1Color, 0xff0000u);
    QCOMPARE(s.bler2Color, 255u);
    // Every chart starts linear, unmarked and auto-scaled, with a maximum of 300.
    for (const ChartChoice& c : s.charts) {
      QVERIFY(!c.logarithmic && !c.marks && c.autoMax);
      QCOMPARE(c.maximum, 300);
    }
    QCOMPARE(s.piSum, std::string("8"));
    QCOMPARE(s.poSum, std::string("1"));
    QVERIFY(!s.blerRealtime && s.blerRemoveSingular && !s.atipRealtime && s.atipWrite);
    QVERIFY(!s.perfWrite && s.perfTestWrite);
  }

  // Each store lives in its own block, so the second one can only get the values back from the
  // file the first one wrote.
  void FileStoreRoundTripAndDamagedValues() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Dorvex.ini");
    {
      QtSettingsStore store(path);
      WindowSettings s;
      s.lastDrive = 2;
      s.bler1Color = 0x123456;
      s.charts[0] = {true, true, false, 50};
      s.piSum = "16";
      s.blerRealtime = true;
      SaveWindowSettings(store, s);
    }
    {
      QtSettingsStore store(path);
      const WindowSettings s = LoadWindowSettings(store);
      QCOMPARE(s.lastDrive, 2);
      QCOMPARE(s.bler1Color, 0x123456u);
      QVERIFY(s.charts[0].logarithmic && s.charts[0].marks && !s.charts[0].autoMax);
      QCOMPARE(s.charts[0].maximum, 50);
      QCOMPARE(s.piSum, std::string("16"));
      QVERIFY(s.blerRealtime);
    }
    // Hand-damaged values fall back to their defaults.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each line damages one key: a word for a number, a colour beyond 32 bits, an empty flag, an
    // exponent, a negative speed, and a valid sum.
    file.write(
        "[Dorvex]\nLAST_DRIVE=two\nBLER1_COLOR=99999999999\nBLER_REALTIME=\nBLER1_YAUTO=0\n"
        "BLER1_YMAX=1.5e3\nBLER_SPEED_CD=-3\nPI_SUM=4\n");
    file.close();
    QtSettingsStore store(path);
    const WindowSettings s = LoadWindowSettings(store);
    // Non-numeric, overflowing, empty and exponent values each fall back to the default checked in
    // FirstRunDefaults.
    QCOMPARE(s.lastDrive, 0);
    QCOMPARE(s.bler1Color, 0xff0000u);
    QVERIFY(!s.blerRealtime);
    QCOMPARE(s.charts[0].maximum, 300);
    QCOMPARE(s.blerSpeedCd, -3);  // read as stored; the speed list treats it as out of range
    QCOMPARE(SpeedIndexFor(s.blerSpeedCd, 12), 0);
    QCOMPARE(s.piSum, std::string("4"));
  }

  // The drive list's columns line up in any font the user's system names as fixed: a face
  // that is not monospaced is replaced by one that measures so.
  void ColumnFontMeasuresMonospaced_data() {
    // The rows cover the system's fixed font, a named proportional face and the general font, so
    // faces that are kept and faces that are replaced are both measured.
    QTest::addColumn<QFont>("preferred");
    QTest::newRow("system fixed font") << QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QTest::newRow("proportional face") << QFont("DejaVu Sans", 11);
    QTest::newRow("system general font") << QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  }
  void ColumnFontMeasuresMonospaced() {
    QFETCH(QFont, preferred);
    const QFontMetrics metrics(ColumnFont(preferred));
    const int wide = metrics.horizontalAdvance("MMMMMMMM");
    QVERIFY(wide > 0);
    // Eight narrow, blank, digit, dash and thin characters must each take the same advance as
    // eight M's.
    for (const char* line : {"iiiiiiii", "        ", "00000000", "--------", "llllllll"}) {
      QCOMPARE(metrics.horizontalAdvance(line), wide);
    }
  }

  // A settings path that is there but is no regular file (a FIFO, through a link, or a folder)
  // is neither read (a FIFO would hold the window up) nor replaced: the settings live in memory
  // and the refusal says why.
  void SettingsPathThatIsNoRegularFileIsLeftAlone() {
    // QTemporaryDir removes the FIFO, the link and the folder when it goes out of scope.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // mkfifo makes a named pipe, and opening one for reading blocks until a writer appears.
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    QVERIFY(QFile::link(fifo, dir.filePath("link.ini")));
    QVERIFY(QDir(dir.path()).mkdir("folder.ini"));
    // For each path the store must say why it refused, yet still hold a written value in memory
    // and read it back.
    for (const char* name : {"fifo.ini", "link.ini", "folder.ini"}) {
      const QString path = dir.filePath(name);
      QtSettingsStore store(path);
      QVERIFY2(store.Refusal().contains("not a regular file"), name);
      QVERIFY(store.WriteInt(kAppKey, "LAST_DRIVE", 3));
      int32_t value = 0;
      QVERIFY(store.ReadInt(kAppKey, "LAST_DRIVE", value));
      QCOMPARE(value, 3);
      // Sync must leave each path as it was, which the checks after the loop confirm.
      store.Sync();
    }
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    QVERIFY(QFileInfo(dir.filePath("link.ini")).isSymLink());
    QVERIFY(QFileInfo(dir.filePath("folder.ini")).isDir());
  }

  // The message boxes carry texts from outside (a drive's identity, a journal's fields): markup
  // in them shows as the characters it is, never as a heading, a link or an image.
  void MessageBoxesShowTheirTextPlain() {
    // Heading, link and image tags that rich-text rendering would interpret.
    const QString markup = "<h1>Drive</h1><a href=\"x\">link</a><img src=\"x.png\">";
    UserDialogs dialogs;
    dialogs.FillDefaults(nullptr, nullptr);
    QList<Qt::TextFormat> seen;
    // Runs inside the event loop that each modal box starts, records the active box's format and
    // closes it so the blocking call returns.
    const auto close = [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen << box->textFormat();
      box->done(0);
    };
    // Each zero-delay timer is armed just before the call that blocks in a modal box, so one close
    // serves one box.
    QTimer::singleShot(0, close);
    dialogs.show(UserDialogs::Icon::kError, markup);
    QTimer::singleShot(0, close);
    dialogs.ask(markup);
    QTimer::singleShot(0, close);
    DefaultPrompter().Warn(nullptr, "Dorvex", markup);
    // The write confirmation box is only built and never shown, so its format is read directly as
    // the fourth entry.
    const std::unique_ptr<QMessageBox> write(NewWriteConfirmationBox(nullptr, markup));
    seen << write->textFormat();
    QCOMPARE(seen, QList<Qt::TextFormat>(4, Qt::PlainText));
  }

  void NumbersIgnoreTheLocale() {
    // The German locale groups digits with separators, so the file must still hold the bare
    // digits.
    QLocale::setDefault(QLocale(QLocale::German));
    QTemporaryDir dir;
    QtSettingsStore store(dir.filePath("Dorvex.ini"));
    QVERIFY(store.WriteInt(kAppKey, "BLER1_YMAX", 1234567));
    store.Sync();
    QFile file(dir.filePath("Dorvex.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("BLER1_YMAX=1234567"));
    // The default locale is process-wide, so it goes back to C before the slot ends.
    QLocale::setDefault(QLocale::c());
  }
};

// QTEST_MAIN creates the application and runs the private slots in order, each _data slot
// supplying rows to the slot of the same name.
QTEST_MAIN(LogicTest)
#include "logic_test.moc"
