#include "ui/main/test_control.h"

#include <QLabel>

#include "ui/main/chart_view.h"

namespace dorvex::ui {

namespace {

constexpr int kPollMs = 33;  // about 30 updates a second
// Bar height of a position the drive could not read.
constexpr double kUnreadableBar = 1.0;

double CountValue(int32_t count) {
  return count == kUnreadableCount ? kUnreadableBar : static_cast<double>(count);
}

}  // namespace

ChartPoints PointsOf(const TestResults& r, int page, bool dvd, bool sameSums,
                     std::array<size_t, 2> from) {
  ChartPoints p;
  if (page == 0) {
    const auto& both = dvd ? r.dvdSamples : r.cdSamples;
    if (!dvd || sameSums) {
      for (const ScanSample& s : both.Snapshot(from[0])) {
        p.keys1.push_back(s.position);
        p.values1.push_back(CountValue(s.count1));
        p.keys2.push_back(s.position);
        p.values2.push_back(CountValue(s.count2));
      }
      return p;
    }
    for (const ScanSample& s : r.piSamples.Snapshot(from[0])) {
      p.keys1.push_back(s.position);
      p.values1.push_back(CountValue(s.count1));
    }
    for (const ScanSample& s : r.pifSamples.Snapshot(from[1])) {
      p.keys2.push_back(s.position);
      p.values2.push_back(CountValue(s.count1));
    }
  } else if (page == 1) {
    for (const ScanSample& s : r.atipSamples.Snapshot(from[0])) {
      // Errors as a percentage of the units checked, and the continuous errors.
      p.keys1.push_back(s.position);
      p.values1.push_back(s.count3 > 0 ? s.count1 * 100.0 / s.count3 : 0.0);
      p.keys2.push_back(s.position);
      p.values2.push_back(s.count2);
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
    const Figure& figure = figures.slots[i];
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
  const ChartPoints p = PointsOf(*results, choice_.page, dvd, sameSums, drawn_);
  if (all) {
    views.chart1->SetData(p.keys1, p.values1);
    if (views.chart2 != nullptr) views.chart2->SetData(p.keys2, p.values2);
  } else {
    views.chart1->Append(p.keys1, p.values1);
    if (views.chart2 != nullptr) views.chart2->Append(p.keys2, p.values2);
  }
  // Entries taken from the first list and, for PI and PIF in separate lists, from the second.
  drawn_[0] += p.keys1.size();
  if (choice_.page == 0 && dvd && !sameSums) drawn_[1] += p.keys2.size();
}

void TestControl::DrawCharts(int page) {
  if (page != choice_.page) return;
  AppendSamples(true);
}

}  // namespace dorvex::ui
