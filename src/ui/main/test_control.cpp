#include "ui/main/test_control.h"

#include <QLabel>

#include "engines/results/chart_points.h"
#include "ui/main/chart_view.h"

namespace dorvex::ui {

namespace {

constexpr int kPollMs = 33;  // about 30 updates a second

// The bars of one error-rate chart; an unreadable position is a marker of the error value's
// height in the error colour.
void AddErrorBars(const std::vector<ScanSample>& samples, ChartCount count, bool dvd,
                  uint32_t colour, const BarColours& c, std::vector<Bar>& bars) {
  for (const ScanSample& s : samples) {
    const ChartPoint p = ErrorRateChartPoint(s, count, dvd, colour, c.error);
    const bool marker = (count == ChartCount::kFirst ? s.count1 : s.count2) == kUnreadableCount;
    bars.push_back(
        {double(s.position), marker ? double(c.errorValue) : p.value, RgbOf(p.colour), marker});
  }
}

}  // namespace

QRgb RgbOf(uint32_t colour) {
  return qRgb(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

ChartPoints PointsOf(const TestResults& r, int page, bool dvd, bool sameSums,
                     const BarColours& colours, std::array<size_t, 2> from) {
  ChartPoints p;
  if (page == 0) {
    const auto& both = dvd ? r.dvdSamples : r.cdSamples;
    if (!dvd || sameSums) {
      const auto samples = both.Snapshot(from[0]);
      AddErrorBars(samples, ChartCount::kFirst, dvd, colours.first, colours, p.bars1);
      AddErrorBars(samples, ChartCount::kSecond, dvd, colours.second, colours, p.bars2);
      return p;
    }
    // PIF samples of their own interval carry their sum as the first count.
    AddErrorBars(r.piSamples.Snapshot(from[0]), ChartCount::kFirst, dvd, colours.first, colours,
                 p.bars1);
    AddErrorBars(r.pifSamples.Snapshot(from[1]), ChartCount::kFirst, dvd, colours.second, colours,
                 p.bars2);
  } else if (page == 1) {
    for (const ScanSample& s : r.atipSamples.Snapshot(from[0])) {
      // Errors as a percentage of the units checked, and the continuous errors.
      const ChartPoint first = GrooveChartPoint(s, ChartCount::kFirst, dvd, colours.first);
      const ChartPoint second = GrooveChartPoint(s, ChartCount::kSecond, dvd, colours.second);
      p.bars1.push_back({double(s.position), first.value, RgbOf(first.colour), false});
      p.bars2.push_back({double(s.position), second.value, RgbOf(second.colour), false});
    }
  } else {
    size_t i = from[0];
    for (const RatePoint& point : r.ratePoints.Snapshot(from[0])) {
      p.keys1.push_back(static_cast<double>(i++));
      p.values1.push_back(point.rate);
    }
  }
  return p;
}

TestControl::TestControl(std::array<PageViews, 3> views, QObject* parent)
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
    session_ = std::make_unique<TestSession>(dev);
    device_ = &dev;
  }
  choice_ = choice;
  if (!session_->Start(choice.request)) return false;
  active_ = true;
  testing_ = false;
  writes_ = {};
  drawn_ = {};
  poll_.start();
  return true;
}

void TestControl::Stop() {
  if (active_) session_->Stop();
}

void TestControl::Poll() {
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
  return choice_.realtimeChart || choice_.page == 2;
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
  const bool dvd = choice_.dvd;
  const bool sameSums = choice_.request.piSum == choice_.request.pifSum;
  if (all) drawn_ = {};
  const ChartPoints p = PointsOf(*results, choice_.page, dvd, sameSums, choice_.colours, drawn_);
  if (choice_.page == 2) {
    if (all) {
      views.chart1->SetData(p.keys1, p.values1);
    } else {
      views.chart1->Append(p.keys1, p.values1);
    }
    drawn_[0] += p.keys1.size();
    return;
  }
  if (all) {
    views.chart1->SetBars(p.bars1);
    views.chart2->SetBars(p.bars2);
  } else {
    views.chart1->AppendBars(p.bars1);
    views.chart2->AppendBars(p.bars2);
  }
  // Entries taken from the first list and, for PI and PIF in separate lists, from the second.
  drawn_[0] += p.bars1.size();
  if (choice_.page == 0 && dvd && !sameSums) drawn_[1] += p.bars2.size();
}

void TestControl::Redraw(int page, bool first, const BarColours& colours) {
  const auto& results = shown_[page];
  if (page > 1 || !results || active_) return;
  TestChoice& c = shownChoice_[page];
  c.colours = colours;
  const bool sameSums = c.request.piSum == c.request.pifSum;
  ChartPoints p = PointsOf(*results, page, c.dvd, sameSums, colours, {0, 0});
  const PageViews& views = views_[page];
  if (first) {
    views.chart1->SetBars(std::move(p.bars1));
  } else {
    views.chart2->SetBars(std::move(p.bars2));
  }
}

void TestControl::DrawCharts(int page) {
  if (page != choice_.page) return;
  AppendSamples(true);
}

}  // namespace dorvex::ui
