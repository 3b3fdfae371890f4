// The charts and their menus on finished virtual scans: bars and markers of unreadable
// positions, "Delete the highest value" with the page's figures, the error value and colour,
// the logarithmic axis, the Y maximum, and combining and splitting a page's two charts.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fstream>

#include "engines/journal/journal_recovery.h"
#include "ui/charts/chart_view.h"
#include "ui/charts/column_bars.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

const QRgb kGreen = qRgb(0, 128, 0);  // the error colour at first (0x8000)

// A recorded CD with an unreadable stretch and one equal spike in C1 and C2.
constexpr char kDefectCd[] = R"({"disc": {"profile": "cd-r", "c1": 3, "c2": 0.1,
  "defects": [{"kind": "unreadable", "lba": 1500, "length": 150},
              {"kind": "spike", "lba": 3000, "level": 200}]}})";

int Markers(const ChartView* chart) {
  const auto& bars = chart->Bars();
  return static_cast<int>(
      std::count_if(bars.begin(), bars.end(), [](const Bar& b) { return b.marker; }));
}

// The first index of the highest measured bar.
int HighestIndex(const ChartView* chart) {
  const auto& bars = chart->Bars();
  int best = -1;
  for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
    if (!bars[i].marker && (best < 0 || bars[i].value > bars[best].value)) best = i;
  }
  return best;
}

// Bars kept elsewhere, growing as a running test's samples do.
class GrowingBars final : public BarSource {
 public:
  std::vector<Bar> bars;
  size_t Size() const override { return bars.size(); }
  Bar At(size_t i) const override { return bars[i]; }
};

class DefectDisc {
 public:
  DefectDisc() {
    QFile file(dir_.filePath("defects.json"));
    file.open(QIODevice::WriteOnly);
    file.write(kDefectCd);
  }
  std::string Spec() const { return dir_.filePath("defects.json").toStdString(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace

class ChartTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void DeleteHighestKeepsMarkersAndFirstOfEquals() {
    ChartView chart("chTest", ChartView::Kind::kBars);
    chart.SetBars({{0, 5, 1, false}, {1, 9, 1, false}, {2, 50, 2, true}, {3, 9, 1, false}});
    QCOMPARE(chart.MaxValue(), 9.0);  // the marker is no measured value
    QCOMPARE(chart.RemoveHighest(), std::optional<double>(9.0));
    QCOMPARE(chart.PointCount(), 3);
    QCOMPARE(chart.Bars()[1].key, 2.0);  // the first of the two 9s went
    QCOMPARE(chart.RemoveHighest(), std::optional<double>(9.0));
    QCOMPARE(chart.RemoveHighest(), std::optional<double>(5.0));
    QCOMPARE(chart.RemoveHighest(), std::nullopt);  // only the marker is left
    QCOMPARE(chart.PointCount(), 1);
    ChartView empty("chEmpty", ChartView::Kind::kBars);
    QCOMPARE(empty.RemoveHighest(), std::nullopt);
  }

  // A chart reading a running test's samples: it shows what was there when told, follows
  // them as they grow (a combined chart too), and a menu action works on a list of its own.
  void ReadsGrowingBarsInPlace() {
    auto source = std::make_shared<GrowingBars>();
    source->bars = {{0, 5, 1, false}, {1, 30, 2, true}};
    ChartView chart("chTest", ChartView::Kind::kBars), other("chOther", ChartView::Kind::kBars);
    chart.SetBarSource(source);
    other.ShowAlso(&chart);
    source->bars.push_back({2, 7, 1, false});
    QCOMPARE(chart.PointCount(), 2);  // not yet told
    QCOMPARE(chart.MaxValue(), 5.0);
    chart.SourceGrew();
    other.SourceGrew();
    QCOMPARE(chart.PointCount(), 3);
    QCOMPARE(chart.MaxValue(), 7.0);
    other.ReplotNow();
    QCOMPARE(chart.RemoveHighest(), std::optional<double>(7.0));
    source->bars.push_back({3, 99, 1, false});  // no longer read
    chart.SourceGrew();
    QCOMPARE(chart.PointCount(), 2);
    QCOMPARE(chart.Bars().back(), (Bar{1, 30, 2, true}));
    QCOMPARE(chart.MaxValue(), 5.0);
  }

  // A whole disc of bars is drawn per pixel column from runs of bars: what shows is still the
  // tallest bar of each column in its colour (the first of equals), and nothing past the axis.
  void ColumnsShowTheirTallestBar() {
    constexpr QRgb kBase = qRgb(0, 0, 200), kFirst = qRgb(200, 0, 0), kSecond = qRgb(0, 150, 0);
    std::vector<Bar> bars;
    for (int i = 0; i < 100000; ++i) bars.push_back({double(i), 10, kBase, false});
    bars[50000] = {50000, 50, kFirst, false};
    bars[50001] = {50001, 50, kSecond, false};  // as tall: the first one shows
    bars[95000] = {95000, 80, kSecond, false};  // past the bottom axis's end
    ChartView chart("chTest", ChartView::Kind::kBars);
    chart.SetBars(bars);
    chart.SetAxisMaxima(90000, 100);
    chart.resize(600, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.Plot()->replot();
    const QImage image = chart.Plot()->toPixmap().toImage();
    QCPAxis* y = chart.Plot()->yAxis;
    const auto count = [&image](double row, QRgb colour) {
      int n = 0;
      for (int px = 0; px < image.width(); ++px) n += image.pixel(px, int(row)) == colour;
      return n;
    };
    QCOMPARE(count(y->coordToPixel(30), kFirst), 1);
    QCOMPARE(count(y->coordToPixel(30), kSecond), 0);
    QCOMPARE(count(y->coordToPixel(30), kBase), 0);
    // Every column between the axes' tick marks shows a bar.
    const QRect area = chart.Plot()->axisRect()->rect();
    for (int px = area.left() + 5; px < area.right() - 5; ++px) {
      const QRgb colour = image.pixel(px, int(y->coordToPixel(5)));
      QVERIFY2(colour == kBase || colour == kFirst, qPrintable(QString::number(px)));
    }
    // Nothing reaches above the tallest bar in sight.
    for (const QRgb colour : {kBase, kFirst, kSecond})
      QCOMPARE(count(y->coordToPixel(60), colour), 0);
  }

  void LogAxisWithZerosAndYMax() {
    ChartView chart("chTest", ChartView::Kind::kBars);
    chart.resize(400, 200);
    chart.SetBars({{0, 0, 1, false}, {1, 0, 1, false}, {2, 250, 1, false}});
    chart.SetLogarithmic(true);
    chart.ReplotNow();
    QVERIFY(chart.Logarithmic());
    QVERIFY(chart.YMax() >= 250);
    // Refused maxima change nothing.
    for (double refused : {0.0, 0.5, -3.0}) {
      QVERIFY(!chart.SetYMax(refused));
      QVERIFY(chart.AutoY());
    }
    QVERIFY(chart.SetYMax(100));
    QVERIFY(!chart.AutoY());
    QCOMPARE(chart.YMax(), 100.0);
    chart.SetBars({{0, 400, 1, false}});  // a fixed maximum stays fixed
    QCOMPARE(chart.YMax(), 100.0);
    chart.SetAutoY(true);
    QVERIFY(chart.YMax() >= 400);
    chart.SetLogarithmic(false);
    chart.ReplotNow();
  }

  void MenusOnAFinishedCdScan() {
    DefectDisc disc;
    WindowFixture f;
    f.Open({disc.Spec()});
    f.Find<QCheckBox>("chkRmvSP0")->setChecked(false);
    QVERIFY(f.ScanLbas("4000"));
    auto* c1 = f.Find<ChartView>("chBLER1");
    auto* c2 = f.Find<ChartView>("chBLER2");
    const int markers = Markers(c1);
    QVERIFY(markers > 0);
    for (const Bar& b : c1->Bars()) {
      if (b.marker) QVERIFY(b.value == 1.0 && b.colour == kGreen);
    }
    QCOMPARE(f.Find<QLabel>("lblCurC10")->text(), QString::number(int(c1->MaxValue())));

    // Delete the highest value: current, total and average follow; markers stay.
    const int n = c1->PointCount();
    const double top = c1->MaxValue();
    const qlonglong total = f.Find<QLabel>("lblTotC10")->text().toLongLong();
    f.Find<QAction>("cmdDelHighestC10")->trigger();
    QCOMPARE(c1->PointCount(), n - 1);
    QCOMPARE(Markers(c1), markers);
    QCOMPARE(f.Find<QLabel>("lblCurC10")->text(), QString::number(int(c1->MaxValue())));
    QCOMPARE(f.Find<QLabel>("lblTotC10")->text().toLongLong(), total - qlonglong(top));
    QCOMPARE(f.Find<QLabel>("lblAvgC10")->text(),
             QString::number(double(total - qlonglong(top)) / n, 'f', 2));

    // The error value: refused below 1, else the markers grow to it.
    f.inputAnswer = "0";
    f.Find<QAction>("cmdSetErrValueC10")->trigger();
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(c1->Bars()[HighestIndex(c1)].value > 0);
    f.inputAnswer = "50";
    f.Find<QAction>("cmdSetErrValueC20")->trigger();
    for (const ChartView* chart : {c1, c2}) {
      QCOMPARE(Markers(chart), markers);
      for (const Bar& b : chart->Bars()) {
        if (b.marker) QCOMPARE(b.value, 50.0);
      }
    }
    QCOMPARE(c1->PointCount(), n);  // a redraw brings the deleted bar back from the samples

    // Error colour and line colour redraw with the new colours.
    f.colourPick = 0xff;  // red
    f.Find<QAction>("cmdSetErrColorC10")->trigger();
    for (const Bar& b : c2->Bars()) {
      if (b.marker) QCOMPARE(b.colour, qRgb(255, 0, 0));
    }
    f.colourPick = 0xff00;  // green
    f.Find<QAction>("cmdSetLineColorC20")->trigger();
    QCOMPARE(c2->Bars()[HighestIndex(c2)].colour, qRgb(0, 255, 0));

    // Log axis, Y maximum (refused below 1), title.
    f.Find<QAction>("cmdLogC10")->trigger();
    QVERIFY(c1->Logarithmic());
    c1->ReplotNow();
    QVERIFY(!f.Find<QAction>("cmdSetYMaxC10")->isEnabled());
    f.Find<QAction>("cmdAutoYC10")->trigger();
    QVERIFY(f.Find<QAction>("cmdSetYMaxC10")->isEnabled());
    f.inputAnswer = "0";
    f.Find<QAction>("cmdSetYMaxC10")->trigger();
    QCOMPARE(f.messages.size(), 2);
    f.inputAnswer = "120";
    f.Find<QAction>("cmdSetYMaxC10")->trigger();
    QCOMPARE(c1->YMax(), 120.0);
    f.inputAnswer = "My C1";
    f.Find<QAction>("cmdSetTitleC10")->trigger();
    QCOMPARE(c1->Title(), QString("My C1"));

    // Combine, delete the highest of both, split: both charts come back.
    const int n2 = c2->PointCount();
    f.Find<QAction>("cmdCombine")->trigger();
    QVERIFY(c2->isHidden());
    QVERIFY(c1->ShowsOther());
    f.Find<QAction>("cmdCombine")->trigger();  // already combined: nothing
    f.Find<QAction>("cmdDelHighestC10")->trigger();
    QCOMPARE(c1->PointCount(), n - 1);
    QCOMPARE(c2->PointCount(), n2 - 1);
    f.Find<QAction>("cmdSplit")->trigger();
    QVERIFY(!c2->isHidden());
    QVERIFY(!c1->ShowsOther());
    f.Find<QAction>("cmdSplit")->trigger();  // already split: nothing
    QVERIFY(!c2->isHidden());
  }

  void SpikeRemovalSparesMarkers() {
    DefectDisc disc;
    WindowFixture f;
    f.Open({disc.Spec()});
    f.Find<QCheckBox>("chkRmvSP0")->setChecked(true);
    QVERIFY(f.ScanLbas("4000"));
    auto* c1 = f.Find<ChartView>("chBLER1");
    QVERIFY(Markers(c1) > 0);
    QVERIFY(c1->MaxValue() < 200);  // the spike of 200 in both counts is gone
    // ... and the figures below the charts with it.
    for (const char* name : {"lblCurC10", "lblCurC20"}) {
      QVERIFY2(f.Find<QLabel>(name)->text().toInt() < 200, name);
    }
    QCOMPARE(f.Find<QLabel>("lblCurC10")->text().toInt(), static_cast<int>(c1->MaxValue()));
  }

  void DeleteHighestOnADvdScan() {
    WindowFixture f;
    f.Open({"dvd+r"});
    QVERIFY(f.ScanLbas("8000"));
    auto* c2 = f.Find<ChartView>("chBLER2");
    const int n = c2->PointCount();
    QVERIFY(n > 0);
    const int n1 = f.Find<ChartView>("chBLER1")->PointCount();
    const double top = c2->MaxValue();
    const qlonglong total = f.Find<QLabel>("lblTotC20")->text().toLongLong();
    f.Find<QAction>("cmdDelHighestC20")->trigger();
    QCOMPARE(c2->PointCount(), n - 1);
    QCOMPARE(f.Find<QLabel>("lblTotC20")->text().toLongLong(), total - qlonglong(top));
    QCOMPARE(f.Find<ChartView>("chBLER1")->PointCount(), n1);  // the other chart keeps its bars
  }

  // A scan a kill left unfinished is offered once at start-up and, when wanted, shown on its
  // page with its figures and verdict; declined, it is only closed.
  void RecoveryAtStartUp() {
    for (const bool wanted : {true, false}) {
      QTemporaryDir folder;
      JournalHeader header;
      header.kind = TestKind::kErrorRate;
      header.started = "2026-12-14T01:00:00Z";
      header.drive = "vd0 VIRTUAL";
      std::string text = JournalHeaderText(header);
      for (int32_t i = 0; i < 40; ++i)
        AppendSampleRecord(text, 'C', {i * 75, i == 7 ? 300 : 5, 0, 0});
      text += "C\x01";  // a record cut short by the kill
      // No such process: its test is over.
      const std::string file = folder.filePath("20261214-010000-999999999.journal").toStdString();
      std::ofstream(file, std::ios::binary) << text;

      WindowFixture f;
      f.journalFolder = folder.path().toStdString();
      f.answer = wanted;
      f.Open({"cd-r"});
      QCOMPARE(f.questions.size(), 1);
      QVERIFY(f.questions[0].contains("did not end: 40 samples"));
      QCOMPARE(f.Find<ChartView>("chBLER1")->PointCount(), wanted ? 40 : 0);
      QCOMPARE(f.Find<QLabel>("lblVerdict0")->text(), wanted ? "Verdict: fail" : "");
      if (wanted) {
        QCOMPARE(f.Find<QLabel>("lblCurC10")->text(), "300");
        QCOMPARE(f.Find<QLabel>("lblTotC10")->text(), "495");
        QVERIFY(f.Panel(0).startsWith("Recovered scan"));
      }
      // Closed as failed with every whole sample, and not offered again.
      const auto journal = ReadJournal(file);
      QVERIFY(journal.has_value());
      QCOMPARE(journal->end, JournalEnd::kFailed);
      QCOMPARE(journal->results->cdSamples.size(), size_t(40));
      QVERIFY(UnfinishedJournals(folder.path().toStdString()).empty());
    }
  }

  // A recovered scan's figures are those of its samples, written as a finished scan's are: an
  // average of 702.83 shows with four significant digits, as the live figures and the report
  // show it.
  void RecoveredFiguresMatchTheLiveRounding() {
    QTemporaryDir folder;
    JournalHeader header;
    header.kind = TestKind::kErrorRate;
    header.started = "2026-12-14T01:00:00Z";
    std::string text = JournalHeaderText(header);
    // C1: 4217 over 6 samples.
    const int32_t c1[] = {700, 703, 702, 704, 705, 703};
    for (int32_t i = 0; i < 6; ++i) AppendSampleRecord(text, 'C', {i * 75, c1[i], i % 2, 0});
    std::ofstream(folder.filePath("20261214-010000-999999999.journal").toStdString(),
                  std::ios::binary)
        << text;
    WindowFixture f;
    f.journalFolder = folder.path().toStdString();
    f.answer = true;
    MainWindow* w = f.Open({"cd-r"});
    QCOMPARE(f.Find<QLabel>("lblCurC10")->text(), "705");
    QCOMPARE(f.Find<QLabel>("lblTotC10")->text(), "4217");
    QCOMPARE(f.Find<QLabel>("lblAvgC10")->text(), "702.80");
    const std::vector<std::string> lines = w->ReportLines(0);
    QVERIFY(std::find(lines.begin(), lines.end(), "C1 Max= 705 , Average= 702.80 , Total= 4217") !=
            lines.end());
  }

  // The verdict below the figures and the standard limits on the charts, where the sums match
  // them.
  void VerdictAndLimitLines() {
    DefectDisc disc;
    const struct {
      std::string drive;
      QString piSum, end, verdict;
      double limit1, limit2;
    } cases[] = {
        {disc.Spec(), {}, "2000", "Verdict: fail", 220, 0},  // C2 allows none: no line
        {"dvd+r", "8", "8000", "Verdict: pass", 280, 4},
        {"dvd+r", "1", "8000", "Verdict: not comparable", 0, 4},  // PI over 1 block
    };
    for (const auto& c : cases) {
      QTemporaryDir journals;
      WindowFixture f;
      f.journalFolder = journals.path().toStdString();
      f.Open({c.drive});
      if (!c.piSum.isEmpty()) f.Find<QLineEdit>("txtPISum0")->setText(c.piSum);
      QVERIFY(f.ScanLbas(c.end));
      auto* verdict = f.Find<QLabel>("lblVerdict0");
      QCOMPARE(verdict->text(), c.verdict);
      QVERIFY(verdict->toolTip().startsWith(c.verdict));
      QCOMPARE(f.Find<ChartView>("chBLER1")->Limit(), c.limit1);
      QCOMPARE(f.Find<ChartView>("chBLER2")->Limit(), c.limit2);
      // The window's scans are journalled like the command line's.
      const auto files = JournalFiles(f.journalFolder);
      QCOMPARE(files.size(), size_t(1));
      QCOMPARE(ReadJournal(files[0])->end, JournalEnd::kDone);
    }
  }
};

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
