#include "ui/main/test_control.h"

#include <QLabel>

#include "engines/results/chart_points.h"
#include "ui/charts/chart_view.h"
#include "ui/charts/column_bars.h"

namespace dorvex::ui {

namespace {

constexpr int kPollMs = 33;  // about 30 updates a second

// A scan chart's bars read from the test's samples in place (the worker only ever adds to the
// stores): an error-rate count, with an unreadable position as a marker of the error value's
// height in the error colour, or an ATIP/ADIP figure.
class SampleBars final : public BarSource {
 public:
  SampleBars(std::shared_ptr<const TestResults> results, const SampleStore<ScanSample>& samples,
             bool groove, ChartCount count, uint32_t colour, const BarColours& colours)
      : results_(std::move(results)),
        samples_(samples),
        groove_(groove),
        count_(count),
        colour_(colour),
        colours_(colours) {}

  size_t Size() const override { return samples_.size(); }
  Bar At(size_t i) const override {
    return ScanBar(samples_[i], groove_, count_, colour_, colours_);
  }

 private:
  std::shared_ptr<const TestResults> results_;  // keeps the samples
  const SampleStore<ScanSample>& samples_;
  bool groove_;
  ChartCount count_;
  uint32_t colour_;
  BarColours colours_;
};

}  // namespace

QRgb RgbOf(uint32_t colour) {
  return qRgb(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

Bar ScanBar(const ScanSample& s, bool groove, ChartCount count, uint32_t colour,
            const BarColours& colours) {
  if (groove) {
    const ChartBar b = GrooveChartBar(s, count, colour);
    return {double(s.position), b.value, RgbOf(b.colour), false};
  }
  const ChartBar b = ErrorRateChartBar(s, count, colour, colours.error);
  const bool marker = (count == ChartCount::kFirst ? s.count1 : s.count2) == kUnreadableCount;
  return {double(s.position), marker ? double(colours.errorValue) : b.value, RgbOf(b.colour),
          marker};
}

std::shared_ptr<const BarSource> BarsOf(std::shared_ptr<const TestResults> results, Page page,
                                        bool dvd, bool sameSums, const BarColours& colours,
                                        bool first) {
  const TestResults& r = *results;
  const uint32_t colour = first ? colours.first : colours.second;
  const ChartCount count = first ? ChartCount::kFirst : ChartCount::kSecond;
  if (page == Page::kGroove) {
    // Errors as a percentage of the units checked, and the continuous errors.
    return std::make_shared<SampleBars>(std::move(results), r.atipSamples, true, count, colour,
                                        colours);
  }
  if (!dvd || sameSums) {
    const auto& both = dvd ? r.dvdSamples : r.cdSamples;
    return std::make_shared<SampleBars>(std::move(results), both, false, count, colour, colours);
  }
  // PIF samples of their own interval carry their sum as the first count.
  return std::make_shared<SampleBars>(std::move(results), first ? r.piSamples : r.pifSamples, false,
                                      ChartCount::kFirst, colour, colours);
}

TestControl::TestControl(PerPage<PageViews> views, QObject* parent)
    : QObject(parent), views_(views) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &TestControl::Poll);
}

// The session stops a running test and waits for its end before the drive can go away.
TestControl::~TestControl() = default;

bool TestControl::Start(AtapiDevice& dev, const TestChoice& choice) {
  if (active_) return false;
  // One session per drive object: a driver switch or a new virtual drive makes a new one.
  if (!session_ || device_ != &dev) {
    session_.reset();
    session_ = std::make_unique<TestSession>(dev, &wake_);
    device_ = &dev;
    if (!journalFolder_.empty()) {
      const DriveRecord* drive = dev.CurrentDrive();
      session_->KeepJournals(journalFolder_, drive != nullptr ? drive->displayName : "");
    }
  }
  choice_ = choice;
  if (!session_->Start(choice.request)) return false;
  active_ = true;
  testing_ = false;
  writes_ = {};
  drawnPoints_ = 0;
  readingSamples_ = false;
  poll_.start();
  return true;
}

void TestControl::Stop() {
  if (active_) session_->Stop();
}

void TestControl::PhaseWake::OnPhase(TestPhase phase) {
  if (phase == TestPhase::kPreparing) return;
  // The worker's thread: the look itself runs on the window's thread.
  QMetaObject::invokeMethod(
      &control_, [c = &control_] { c->Poll(); }, Qt::QueuedConnection);
}

void TestControl::Poll() {
  if (!active_) return;
  for (const TestEvent& event : session_->TakeEvents()) {
    if (event.kind == TestEvent::Kind::kStatus) {
      Q_EMIT StatusText(QString::fromStdString(event.text));
    } else if (event.phase == TestPhase::kTesting) {
      testing_ = true;
      shown_[choice_.page] = session_->Results();
      shownChoice_[choice_.page] = choice_;
      Q_EMIT Testing(choice_.page);
    } else if (event.phase == TestPhase::kEnded) {
      if (testing_) {
        ShowFigures();
        if (DrawsWhileRunning()) AppendSamples(false);
      }
      poll_.stop();
      active_ = false;
      Q_EMIT Finished();
      return;
    }
  }
  if (!testing_) return;
  ShowFigures();
  if (DrawsWhileRunning()) AppendSamples(false);
}

// The transfer-rate curve always grows as it is measured; the scans' charts only when asked.
bool TestControl::DrawsWhileRunning() const {
  return choice_.realtimeChart || choice_.page == Page::kPerformance;
}

void TestControl::ShowFigures() {
  const Figures figures = session_->CurrentFigures();
  const PageViews& views = views_[choice_.page];
  for (size_t i = 0; i < kDisplayCount; ++i) {
    const Figure& figure = figures.displays[i];
    // Only figures the test wrote since the last look; the rest keep their text.
    if (figure.writes == writes_[i] || views.labels[i] == nullptr) continue;
    writes_[i] = figure.writes;
    const std::string text = FigureText(figure);
    if (!text.empty()) views.labels[i]->setText(QString::fromStdString(text));
  }
}

void TestControl::AppendSamples(bool all) {
  const PageViews& views = views_[choice_.page];
  const auto& results = shown_[choice_.page];
  if (!results) return;
  if (choice_.page == Page::kPerformance) {
    if (all) drawnPoints_ = 0;
    std::vector<double> keys, values;
    for (const RatePoint& point : results->ratePoints.Snapshot(drawnPoints_)) {
      keys.push_back(static_cast<double>(drawnPoints_++));
      values.push_back(point.rate);
    }
    if (all) {
      views.chart1->SetData(keys, values);
    } else {
      views.chart1->Append(keys, values);
    }
    return;
  }
  // The charts read the samples where they are: a look only takes in how far they grew.
  if (all || !readingSamples_) {
    const bool sameSums = choice_.request.piSum == choice_.request.pifSum;
    for (const bool first : {true, false}) {
      (first ? views.chart1 : views.chart2)
          ->SetBarSource(
              BarsOf(results, choice_.page, choice_.dvd, sameSums, choice_.colours, first));
    }
    readingSamples_ = true;
    return;
  }
  views.chart1->SourceGrew();
  views.chart2->SourceGrew();
}

void TestControl::Redraw(Page page, bool first, const BarColours& colours) {
  const auto& results = shown_[page];
  if (page == Page::kPerformance || !results || active_) return;
  TestChoice& c = shownChoice_[page];
  c.colours = colours;
  const bool sameSums = c.request.piSum == c.request.pifSum;
  const PageViews& views = views_[page];
  (first ? views.chart1 : views.chart2)
      ->SetBarSource(BarsOf(results, page, c.dvd, sameSums, colours, first));
}

void TestControl::ShowResults(std::shared_ptr<const TestResults> results,
                              const TestChoice& choice) {
  if (active_) return;
  choice_ = choice;
  shown_[choice.page] = std::move(results);
  shownChoice_[choice.page] = choice;
  AppendSamples(true);
}

void TestControl::DrawCharts(Page page) {
  if (page != choice_.page) return;
  AppendSamples(true);
}

}  // namespace dorvex::ui
