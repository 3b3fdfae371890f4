/*
 * Builds the performance page: one line chart on its tab, the settings and status panes, and six
 * buttons that each ask the frame to start their own kind of test. ReadChoice takes the range from
 * the page given as readRange, or from writeRange on a blank disc, and asks for a write test there
 * whatever the box says. Launching then ticks the write box and marks the tick as the window's;
 * StoreChoices leaves that tick out and ShowDisc undoes it when a recorded disc comes. The chart
 * is cleared at a test's start only for kTransferRate and kAll.
 */
#include "ui/main/pages/performance_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/charts/chart_view.h"
#include "ui/main/pages/scan_page.h"
#include "ui/main/range_group.h"

namespace dorvex::ui {

PerformancePage::PerformancePage(const ScanPage& readRange, const ScanPage& writeRange,
                                 PageFrame& frame, QObject* parent)
    : TestPage(Page::kPerformance, "Performance", frame, parent),
      readRange_(readRange),
      writeRange_(writeRange),
      settings_(BuildPerformanceSettings()),
      status_(BuildPerformanceStatus()) {
  chart_ = new ChartView("chPERF", ChartView::Kind::kLine);
  chartTab_ = new QWidget;
  chartTab_->setObjectName("tabPERF");
  auto* layout = new QVBoxLayout(chartTab_);
  layout->addWidget(chart_, 1);
  settingsPane_ = settings_.pane;
  statusPane_ = status_.pane;
  // The buttons are kept as widget pointers from settings_, so BuildPerformanceSettings must have
  // run, as the initialiser list ensures.
  const std::pair<QPushButton*, PerfTestKind> buttons[] = {
      {settings_.txRate, PerfTestKind::kTransferRate},
      {settings_.fullSeek, PerfTestKind::kFullStroke},
      {settings_.oneThirdSeek, PerfTestKind::kOneThird},
      {settings_.randomSeek, PerfTestKind::kRandom},
      {settings_.ltlSeek, PerfTestKind::kLayerJump},
      {settings_.seekTest, PerfTestKind::kAllSeeks}};
  for (const auto& [button, kind] : buttons) {
    // The init-capture copies `kind`, so each lambda keeps its own kind after the loop ends.
    connect(button, &QPushButton::clicked, this, [this, kind = kind] { frame_.start(kind); });
  }
  // A click on the box makes it the user's own choice again.
  connect(settings_.write, &QCheckBox::clicked, this, [this] { writeTickedForBlank_ = false; });
}

PageViews PerformancePage::Views() const {
  PageViews views;
  const PerformanceSettings& s = settings_;
  // Only these slots are filled; the page sets chart1 alone because it has one chart.
  const std::pair<Display, QLabel*> shown[] = {{Display::kProgress, status_.progress},
                                               {Display::kStartRate, s.txStart},
                                               {Display::kCurrentRate, s.txCur},
                                               {Display::kEndRate, s.txEnd},
                                               {Display::kAverageRate, s.txAvg},
                                               {Display::kFullMax, s.fullMax},
                                               {Display::kFullAvg, s.fullAvg},
                                               {Display::kThirdMax, s.thirdMax},
                                               {Display::kThirdAvg, s.thirdAvg},
                                               {Display::kRandomMax, s.randMax},
                                               {Display::kRandomAvg, s.randAvg},
                                               {Display::kLtlMax, s.ltlMax},
                                               {Display::kLtlAvg, s.ltlAvg}};
  for (const auto& [display, label] : shown) views.labels[static_cast<size_t>(display)] = label;
  views.chart1 = chart_;
  return views;
}

void PerformancePage::ShowDisc(const DiscSetup& disc) {
  chart_->SetTitle(QString::fromStdString(disc.perfTitle));
  chart_->SetAxisMaxima(disc.perfBottomMax, disc.perfLeftMax);
  settings_.ltlSeek->setEnabled(disc.layerSeekEnabled);
  // Only the window's own tick is undone: once the user clicks the box the flag is false and the
  // box stays as it is.
  if (writeTickedForBlank_ && !disc.blank) {
    settings_.write->setChecked(false);
    writeTickedForBlank_ = false;
  }
}

void PerformancePage::LoadChoices() {
  settings_.write->setChecked(frame_.settings->perfWrite);
  settings_.testWrite->setChecked(frame_.settings->perfTestWrite);
}

void PerformancePage::StoreChoices() {
  // A box ticked only for a blank disc is stored as unticked, so the user's setting survives the
  // session.
  frame_.settings->perfWrite = settings_.write->isChecked() && !writeTickedForBlank_;
  frame_.settings->perfTestWrite = settings_.testWrite->isChecked();
}

std::optional<std::string> PerformancePage::ReadChoice(const DiscSetup& disc, PerfTestKind perfKind,
                                                       TestChoice& c) {
  // A blank disc is measured by writing it, over the range of the ATER/ADER page.
  const bool blank = disc.blank;
  // The two pages are held by reference for the page's lifetime, so they must outlive it.
  RangeGroup& group = *(blank ? writeRange_ : readRange_).Range();
  // A refused range returns before the kind or the write flags are set.
  if (const auto refusal = ReadRange(group, c.request)) return refusal;
  c.request.perfKind = perfKind;
  // Example: a blank disc with the box clear still gives writeTest true; Launching then ticks the
  // box.
  c.request.writeTest = blank || settings_.write->isChecked();
  c.request.simulation = settings_.testWrite->isChecked();
  return std::nullopt;
}

void PerformancePage::Launching(const TestChoice& choice, const DiscSetup&) {
  // A blank disc is always written: the box shows it.
  if (choice.request.writeTest && !settings_.write->isChecked()) {
    settings_.write->setChecked(true);
    writeTickedForBlank_ = true;
  }
}

void PerformancePage::TestBegins(const TestChoice& choice) {
  const PerfTestKind kind = choice.request.perfKind;
  // Seek tests alone keep the last transfer-rate curve.
  if (kind == PerfTestKind::kAll || kind == PerfTestKind::kTransferRate) chart_->Clear();
}

// Needs no work at a test's end, unlike ScanPage, which draws and sums its results there.
void PerformancePage::TestEnded() {}

void PerformancePage::ShowRecovered(std::shared_ptr<const TestResults> results,
                                    const TestChoice& choice) {
  // Cleared first so the recovered curve is not drawn over the last one.
  chart_->Clear();
  frame_.control->ShowResults(std::move(results), choice);
}

QString PerformancePage::ProgressText() const {
  return status_.progress->text();
}

QString PerformancePage::ProgressTitle() const {
  // Ends with an open parenthesis: the progress text follows it.
  return "Dorvex2 - Testing Performance (";
}

QString PerformancePage::TestName() const {
  return "The performance test";
}

void PerformancePage::AddReportFacts(ReportFacts& f) const {
  // The speed the ATER/ADER page would write at.
  f.speed = writeRange_.SpeedList()->currentText().toStdString();
}

std::vector<ReportChart> PerformancePage::ReportCharts() const {
  // One chart, at the widget's current size.
  return {{chart_->Plot(), chart_->size()}};
}

}  // namespace dorvex::ui
