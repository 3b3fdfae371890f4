// "Overlay saved scan..." on the scan charts: a CSV file the window saved drawn over a later scan
// of the same disc, files of another kind or damaged ones refused with the reader's text and
// the chart left as it was, empty pages taking the file's kind, and "Remove overlay".
#include <qcustomplot.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "ui/charts/chart_view.h"
#include "ui/main/results/save_types.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

const QRgb kOverlayColour = qRgb(255, 140, 0);

// A recorded CD with an unreadable stretch: the saved file holds markers as well as counts.
constexpr char kDefectCd[] = R"({"disc": {"profile": "cd-r", "c1": 3, "c2": 0.4,
  "defects": [{"kind": "unreadable", "lba": 1500, "length": 150}]}})";

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  QFile file(dir.filePath(name));
  file.open(QIODevice::WriteOnly);
  file.write(text);
  return file.fileName();
}

// The lines of a saved CSV file as their fields.
QList<QList<QByteArray>> CsvLines(const QString& name) {
  QFile file(name);
  file.open(QIODevice::ReadOnly);
  QList<QList<QByteArray>> lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) lines << line.trimmed().split(',');
  }
  return lines;
}

// Twenty CD samples of a few C1 and no C2.
QByteArray CdCsv() {
  QByteArray text;
  for (int i = 0; i < 20; ++i)
    text += QByteArray::number(i * 75) + "," + QByteArray::number(i % 4) + ",0\r\n";
  return text;
}

void Overlay(WindowFixture& f, const QString& file, const QString& chart) {
  f.scanPick = file;
  f.Find<QAction>("cmdOverlay" + chart)->trigger();
}

}  // namespace

class OverlayTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A scan saved by the window, overlaid on a shorter second scan of the same disc: one bar for
  // each line of the file with its count (markers where the drive could not read), in the
  // overlay's colour and named in the legend, the axis widened to the file's end; it stays over
  // a further scan of that disc and goes with "Remove overlay".
  void SavedScanOverASecondScan() {
    QTemporaryDir dir;
    Write(dir, "defects.json", kDefectCd);
    WindowFixture f;
    f.Open({dir.filePath("defects.json").toStdString()});
    f.Find<QCheckBox>("chkRmvSP0")->setChecked(false);
    QVERIFY(f.ScanLbas("3000"));
    auto* c1 = f.Find<ChartView>("chBLER1");
    auto* c2 = f.Find<ChartView>("chBLER2");
    const BarList first1 = c1->Bars(), first2 = c2->Bars();
    const auto types = SaveTypesOf(0);
    const QString saved = dir.filePath("first.csv");
    f.saveChoice = UserDialogs::SaveChoice{
        saved, int(std::find(types.begin(), types.end(), SaveType::kCsv) - types.begin())};
    f.Find<QAction>("cmdSave")->trigger();
    const auto lines = CsvLines(saved);
    QCOMPARE(lines.size(), qsizetype(first1.size()));

    QVERIFY(f.ScanLbas("1000"));
    const BarList own = c1->Bars();
    QVERIFY(own.back().key < first1.back().key);
    QVERIFY(!f.Find<QAction>("cmdRemoveOverlayC10")->isEnabled());
    Overlay(f, saved, "C20");
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join('\n')));
    QCOMPARE(f.Panel(0), "Overlaid first.csv (CD C1/C2).");

    int markers = 0;
    for (const auto& [chart, column] : {std::pair{c1, 1}, std::pair{c2, 2}}) {
      const BarList& bars = chart->SavedScanBars();
      QCOMPARE(bars.size(), size_t(lines.size()));
      for (size_t i = 0; i < bars.size(); ++i) {
        const auto& line = lines[qsizetype(i)];
        QCOMPARE(bars[i].key, line[0].toDouble());
        QCOMPARE(bars[i].marker, line[column] == "2147483647");
        if (!bars[i].marker) QCOMPARE(bars[i].value, line[column].toDouble());
        QCOMPARE(bars[i].colour, kOverlayColour);
        markers += bars[i].marker;
      }
      QCOMPARE(chart->SavedScanName(), "Saved: first.csv");
      QVERIFY(chart->Plot()->legend->visible());
      // The axis reaches the saved scan's end; the chart's own bars are untouched.
      QVERIFY(chart->Plot()->xAxis->range().upper >= bars.back().key);
    }
    QVERIFY(markers > 0);
    QCOMPARE(c1->Bars(), own);
    QVERIFY(f.Find<QAction>("cmdRemoveOverlayC10")->isEnabled());

    // A further scan of the same disc keeps it, to compare as it runs.
    QVERIFY(f.ScanLbas("800"));
    QCOMPARE(c1->SavedScanBars().size(), size_t(lines.size()));

    f.Find<QAction>("cmdRemoveOverlayC10")->trigger();
    for (const ChartView* chart : {c1, c2}) {
      QVERIFY(!chart->ShowsSavedScan());
      QVERIFY(!chart->Plot()->legend->visible());
      QVERIFY(chart->Plot()->xAxis->range().upper < first1.back().key);
    }
    QVERIFY(!f.Find<QAction>("cmdRemoveOverlayC20")->isEnabled());
    QVERIFY(f.messages.isEmpty());
  }

  // Over a finished CD scan with a saved scan already overlaid: a file of another kind, a
  // damaged one or one that is no scan is refused with the file, the line and the reason, and
  // both the chart and its overlay stay as they were.
  void RefusedFilesLeaveTheChart() {
    QTemporaryDir dir;
    const QByteArray cd = "74,0,0\r\n149,0,0\r\n224,1,0\r\n";
    const QString good = Write(dir, "good.csv", CdCsv());
    const struct {
      QString name;
      QByteArray text;
      QString reason;  // after the file's name
    } cases[] = {
        {"cut.csv", cd + "299,1", ", line 4: damaged, the last line is cut off."},
        {"uneven.csv", cd + "299,1\r\n",
         ", line 4: damaged, 2 fields where the lines before have 3."},
        {"empty.csv", "", ": empty, no samples to overlay."},
        // Out of order it would draw nothing while saying it was overlaid.
        {"unsorted.csv", cd + "150,1,0\r\n",
         ", line 4: position 150 after 224; the lines of a scan go up in position."},
        {"s.raw", "[SETTINGS]\r\nDVD=0\r\n",
         ": a RAW file; the overlay reads the CSV files of a scan."},
        {"atip.csv", "0,1,0,100\r\n75,2,0,100\r\n150,0,0,100\r\n",
         ": a CD ATIP scan; this chart shows a CD C1/C2 scan."},
        {"dvd.csv", "0,5,0\r\n128,6,1\r\n256,7,0\r\n",
         ": a DVD PI/PIF scan; this chart shows a CD C1/C2 scan."},
        {"rate.csv", "1,4.00\r\n2,4.50\r\n",
         ": a transfer-rate curve; the overlay draws error-rate and ATIP/ADIP scans on their "
         "charts."},
    };
    WindowFixture f;
    f.Open({"cd-r"});
    QVERIFY(f.ScanLbas("800"));
    auto* c1 = f.Find<ChartView>("chBLER1");
    Overlay(f, good, "C10");
    QCOMPARE(c1->SavedScanBars().size(), size_t(20));
    const BarList own = c1->Bars(), overlaid = c1->SavedScanBars();
    const QCPRange axis = c1->Plot()->xAxis->range();
    for (const auto& c : cases) {
      f.messages.clear();
      const QString file = Write(dir, c.name, c.text);
      Overlay(f, file, "C10");
      QCOMPARE(f.messages.size(), 1);
      QCOMPARE(f.messages[0],
               file + c.reason + "\n\nNothing was overlaid; the chart is as it was.");
      QCOMPARE(f.Panel(0), "Not overlaid.");
      QCOMPARE(c1->Bars(), own);
      QCOMPARE(c1->SavedScanBars(), overlaid);
      QCOMPARE(c1->SavedScanName(), "Saved: good.csv");
      QCOMPARE(c1->Plot()->xAxis->range(), axis);
    }
    // Cancelling the file dialog changes nothing either.
    f.messages.clear();
    f.scanPick.reset();
    f.Find<QAction>("cmdOverlayC10")->trigger();
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(c1->SavedScanBars(), overlaid);
  }

  // Before any test the file's kind picks the page (and how its positions are labelled); each
  // page's overlay is its own.
  void EmptyPagesTakeTheFilesKind() {
    QTemporaryDir dir;
    const QString dvd = Write(dir, "dvd.csv", "0,5,0\r\n128,6,1\r\n256,7,0\r\n");
    const QString atip = Write(dir, "atip.csv", "0,1,0,100\r\n75,2,0,100\r\n150,0,0,100\r\n");
    WindowFixture f;
    f.Open({"cd-r"});
    auto* pages = f.Find<QTabWidget>("pgFun");
    Overlay(f, dvd, "C10");  // a DVD file on the charts of a CD drive's empty page
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(pages->currentIndex(), 0);
    const BarList& pi = f.Find<ChartView>("chBLER1")->SavedScanBars();
    QCOMPARE(pi.size(), size_t(3));
    QCOMPARE(pi[2].key, 256.0);
    QCOMPARE(pi[2].value, 7.0);
    QCOMPARE(f.Find<ChartView>("chBLER2")->SavedScanBars()[1].value, 1.0);

    Overlay(f, atip, "C20");  // from the BLER page's menu, shown on the ATER/ADER page
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(f.Find<ChartView>("chATIP1")->SavedScanBars()[1].value, 2.0);  // 2 % of 100
    QCOMPARE(f.Find<ChartView>("chBLER1")->SavedScanBars().size(), size_t(3));

    f.Find<QAction>("cmdRemoveOverlayC21")->trigger();
    QVERIFY(!f.Find<ChartView>("chATIP1")->ShowsSavedScan());
    QVERIFY(!f.Find<ChartView>("chATIP2")->ShowsSavedScan());
    QVERIFY(f.Find<ChartView>("chBLER1")->ShowsSavedScan());
  }

  // A chart number from outside (dorvex --page -1 --overlay FILE) that names no chart: the
  // file goes to the page of its kind.
  void ChartsThatDoNotExistTakeTheFilesPage() {
    QTemporaryDir dir;
    const QString cd = Write(dir, "cd.csv", CdCsv());
    WindowFixture f;
    MainWindow* window = f.Open({"cd-r"});
    for (const int chart : {-2, -1, 7, 1000}) {
      window->ShowPage(chart / 2);
      window->OverlayFile(chart, cd);
      QVERIFY(f.messages.isEmpty());
      QCOMPARE(f.Find<QTabWidget>("pgFun")->currentIndex(), 0);
      QCOMPARE(f.Find<ChartView>("chBLER1")->SavedScanBars().size(), size_t(20));
    }
  }
};

QTEST_MAIN(OverlayTest)
#include "overlay_test.moc"
