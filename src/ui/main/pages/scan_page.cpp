// What the error-rate and the ATIP/ADIP page share: two bar charts with their menus and an
// overlay of a saved scan, the range, speed and real-time choices, and the live figures.
#include "ui/main/pages/scan_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "engines/range/range_text.h"
#include "engines/results/summary_text.h"
#include "ui/charts/chart_menus.h"
#include "ui/charts/chart_view.h"
#include "ui/main/qt_settings_store.h"
#include "ui/main/range_group.h"

namespace dorvex::ui {

namespace {

// An integer typed by the user, or nothing.
std::optional<int32_t> WholeNumberOf(const QString& text) {
  // trimmed() lets surrounding spaces pass; toInt leaves ok false for anything else, such as "2.5"
  // or a value beyond int.
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// Orange (0x00BBGGRR), drawn translucent: apart from the default line, error and limit colours.
constexpr uint32_t kOverlayColour = 0x008CFF;

// The saved scan's bars for the upper (`first`) or lower chart; none for the file a PI_ or
// PO_ file alone leaves out.
std::vector<Bar> OverlayBars(const SavedScan& scan, bool groove, bool first,
                             const BarColours& colours) {
  // By default one sample list serves both charts, told apart by `count`: kFirst for the upper,
  // kSecond for the lower.
  const SampleList* samples = &scan.samples;
  ChartCount count = first ? ChartCount::kFirst : ChartCount::kSecond;
  if (scan.kind == SavedScanKind::kDvdErrorRate) {
    // Both lists keep their count first.
    samples = first ? &scan.pi : &scan.pif;
    count = ChartCount::kFirst;
  }
  // Only the copy's error colour changes; the caller's colours stay as they were.
  BarColours overlay = colours;
  overlay.error = kOverlayColour;
  std::vector<Bar> bars;
  // An empty list gives no bars, which ShowSavedScan takes as nothing to overlay on that chart.
  bars.reserve(samples->size());
  for (const ScanSample& s : *samples)
    bars.push_back(ScanBar(s, groove, count, kOverlayColour, overlay));
  return bars;
}

}  // namespace

// Members are initialised before the body, so BuildMenu can read look_, keys_ and the charts made
// above it.
ScanPage::ScanPage(Page id, const ScanPageLook& look, const ScanChoiceKeys& keys,
                   ScanSettings settings, SizeProbe probe, PageFrame& frame, QObject* parent)
    : TestPage(id, look.title, frame, parent),
      settings_(settings),
      labels_(BuildScanStatus(id)),
      look_(look),
      keys_(keys),
      probe_(probe) {
  upper_ = new ChartView(look.upperChart, ChartView::Kind::kBars);
  lower_ = new ChartView(look.lowerChart, ChartView::Kind::kBars);
  chartTab_ = new QWidget;
  chartTab_->setObjectName(look.tabName);
  auto* layout = new QVBoxLayout(chartTab_);
  layout->addWidget(upper_, 1);
  layout->addWidget(lower_, 1);
  settingsPane_ = settings_.pane;
  statusPane_ = labels_.pane;
  // Both menus are made here, so upperMenu_ and lowerMenu_ are set before LoadChoices or
  // UpdateOverlayEntries use them.
  BuildMenu(true);
  BuildMenu(false);
  // ShowDisc blocks this signal while it refills the list, so only the user's picks are stored.
  connect(settings_.speed, &QComboBox::currentIndexChanged, this, &ScanPage::SpeedChanged);
  connect(settings_.range->SizeButton(), &QPushButton::clicked, this,
          [this] { frame_.measureSize(Id()); });
}

void ScanPage::BuildMenu(bool upper) {
  ChartView* view = ChartOf(upper);
  auto* menu =
      new ChartMenu(view, upper ? look_.upperMenu : look_.lowerMenu, look_.errorEntries, view);
  (upper ? upperMenu_ : lowerMenu_) = menu;
  // The lambdas below capture this reference and write straight into the window's settings; the
  // page keeps no copy.
  ChartChoice& stored = Stored().charts[upper ? keys_.upperChart : keys_.lowerChart];
  // A pointer to member picks colour1 or colour2; it is read at click time, so the dialog starts
  // from the colour stored last.
  uint32_t WindowSettings::*colour = upper ? keys_.colour1 : keys_.colour2;
  // A cancelled dialog returns nothing and the title stays.
  connect(menu->title, &QAction::triggered, this, [this, view] {
    if (const auto t = frame_.dialogs->input("Set chart title ...",
                                             "Please input the chart title : ", view->Title()))
      view->SetTitle(*t);
  });
  connect(menu->lineColour, &QAction::triggered, this, [this, colour, upper] {
    if (const auto c = frame_.dialogs->pickColour(Stored().*colour)) {
      Stored().*colour = *c;
      Redraw(upper);
    }
  });
  // These record the toggled state for storing; LoadChoices hands it back to the menu through
  // Apply.
  connect(menu->logarithmic, &QAction::triggered, this,
          [&stored](bool on) { stored.logarithmic = on; });
  connect(menu->marks, &QAction::triggered, this, [&stored](bool on) { stored.marks = on; });
  connect(menu->autoY, &QAction::triggered, this, [&stored](bool on) { stored.autoMax = on; });
  // The dialog opens with the current maximum cut to a whole number, e.g. 37.8 shows as 37.
  connect(menu->yMax, &QAction::triggered, this, [this, view, &stored] {
    const auto text = frame_.dialogs->input(
        "Set Y axis maximum ...",
        "Please input the Y axis maximum : ", QString::number(std::trunc(view->YMax())));
    if (!text) return;
    const auto value = WholeNumberOf(*text);
    // A maximum below 1 would leave no room for any bar (and none on a logarithmic axis).
    if (!value || !view->SetYMax(*value)) {
      frame_.tell(
          UserDialogs::Icon::kError,
          QString("'%1' is not a Y axis maximum: enter a whole number of 1 or more.").arg(*text));
      return;
    }
    // A typed maximum turns automatic scaling off: entering 50 stores autoMax false and maximum
    // 50.
    stored.autoMax = false;
    stored.maximum = *value;
  });
  // errorColour is null on menus without the error-rate entries; errorValue is connected under the
  // same check.
  if (menu->errorColour != nullptr) {
    connect(menu->errorColour, &QAction::triggered, this, [this] {
      if (const auto c = frame_.dialogs->pickColour(Stored().*keys_.errorColour)) {
        Stored().*keys_.errorColour = *c;
        // One error colour serves both charts, so both are rebuilt.
        Redraw(true);
        Redraw(false);
      }
    });
    connect(menu->errorValue, &QAction::triggered, this, [this] {
      const auto text = frame_.dialogs->input("Set error value ...",
                                              "Please input the value for error "
                                              "reading : ",
                                              QString::number(Stored().*keys_.errorValue));
      if (!text) return;
      const auto value = WholeNumberOf(*text);
      // A marker below 1 would vanish from the chart (and from a logarithmic axis).
      if (!value || *value < 1) {
        frame_.tell(
            UserDialogs::Icon::kError,
            QString("'%1' is not an error value: enter a whole number of 1 or more.").arg(*text));
        return;
      }
      Stored().*keys_.errorValue = *value;
      Redraw(true);
      Redraw(false);
    });
  }
  // The window picks and loads the file and is told which page asked.
  connect(menu->overlay, &QAction::triggered, this, [this] { frame_.overlaySavedScan(Id()); });
  connect(menu->removeOverlay, &QAction::triggered, this, [this] {
    RemoveOverlay();
    frame_.status("Overlay removed.");
  });
}

PageViews ScanPage::Views() const {
  PageViews views;
  // Only these slots are filled; both charts are handed over below.
  const std::pair<Display, QLabel*> shown[] = {
      {Display::kCurrent1, labels_.cur1},     {Display::kCurrent2, labels_.cur2},
      {Display::kAverage1, labels_.avg1},     {Display::kAverage2, labels_.avg2},
      {Display::kTotal1, labels_.tot1},       {Display::kTotal2, labels_.tot2},
      {Display::kPosition, labels_.position}, {Display::kSpeed, labels_.speedX},
      {Display::kProgress, labels_.progress}};
  for (const auto& [display, label] : shown) views.labels[static_cast<size_t>(display)] = label;
  views.chart1 = upper_;
  views.chart2 = lower_;
  return views;
}

void ScanPage::ShowDisc(const DiscSetup& disc) {
  // The stored value is an index into the speed list, kept apart for CD and DVD.
  const int32_t stored = Stored().*(disc.isDvd ? keys_.speedDvd : keys_.speedCd);
  QComboBox* list = settings_.speed;
  // Filled from code: the change handler (which stores the choice) does not run.
  const QSignalBlocker block(list);
  list->clear();
  for (const std::string& entry : disc.speeds) list->addItem(QString::fromStdString(entry));
  list->setCurrentIndex(SpeedIndexFor(stored, disc.speeds.size()));
}

void ScanPage::SpeedChanged() {
  QComboBox* list = settings_.speed;
  const int index = list->currentIndex();
  // -1 means no entry is selected; nothing is stored then.
  if (index < 0) return;
  // The CD list has more than 8 entries; each list keeps its own index.
  const bool cdList = list->count() > 8;
  // Example: a list of 12 entries stores into speedCd, one of 6 into speedDvd.
  Stored().*(cdList ? keys_.speedCd : keys_.speedDvd) = index;
  // Without a store the index is kept in WindowSettings only.
  if (frame_.store == nullptr) return;
  // The key depends on the page and the list kind, so each page keeps a CD and a DVD index.
  frame_.store->WriteInt(kAppKey, SpeedKey(Id(), cdList), index);
  // Kept at once, even if the program ends abnormally later.
  if (auto* file = dynamic_cast<QtSettingsStore*>(frame_.store)) file->Sync();
}

void ScanPage::LoadChoices() {
  // The speed is not set here but by ShowDisc, once a disc and its list are known.
  settings_.realtime->setChecked(Stored().*keys_.realtime);
  for (const bool upper : {true, false}) {
    const ChartChoice& c = Stored().charts[upper ? keys_.upperChart : keys_.lowerChart];
    MenuOf(upper)->Apply(c.logarithmic, c.marks, c.autoMax, c.maximum);
  }
}

void ScanPage::StoreChoices() {
  Stored().*keys_.realtime = settings_.realtime->isChecked();
}

BarColours ScanPage::Colours() const {
  const WindowSettings& s = Stored();
  // Built from the stored settings on each call, so a colour changed in a menu shows at the next
  // redraw or test.
  return {s.*keys_.colour1, s.*keys_.colour2, s.*keys_.errorColour, s.*keys_.errorValue};
}

std::optional<std::string> ScanPage::ReadChoice(const DiscSetup&, PerfTestKind, TestChoice& c) {
  // ReadOwnChoices runs before TakeRange, so a refusal there finds the boxes untouched; only
  // TakeRange may make them agree.
  const RangeBoxes boxes = settings_.range->Boxes();
  const auto range = ReadRangeBoxes(boxes);
  if (!range) return range.refusal;
  if (const auto refusal = ReadOwnChoices(c.request)) return refusal;
  if (const auto refusal = TakeRange(*settings_.range, boxes, *range.value, c.request))
    return refusal;
  const std::string text = settings_.speed->currentText().toStdString();
  // Both the parsed speed and the entry's text as shown go into the request.
  c.request.speed = ScanSpeedChoice{SpeedOfEntry(text), text};
  c.colours = Colours();
  c.realtimeChart = settings_.realtime->isChecked();
  return std::nullopt;
}

void ScanPage::Launching(const TestChoice&, const DiscSetup&) {
  // This wording stays while the test runs, until TestEnded sets finalHeader.
  labels_.header->setText(look_.header);
}

void ScanPage::ClearCharts(bool dvd) {
  for (ChartView* chart : {upper_, lower_}) {
    chart->Clear();
    chart->SetLimit(0);
    chart->SetPositionLabels(dvd);
  }
}

void ScanPage::TestBegins(const TestChoice& choice) {
  // Dropping the summary makes ShowSummary do nothing while the labels show the live figures.
  summary_.reset();
  ClearCharts(choice.dvd);
  // When the charts are combined, the emptied lower chart's series is put back into the upper one.
  KeepCombined();
  // A saved scan stays over a new scan of the same kind of disc, to compare as it runs.
  KeepOverlayFor(choice.dvd);
  ResetScanLabels(labels_);
}

void ScanPage::TestEnded() {
  const TestControl& control = *frame_.control;
  const TestChoice& choice = control.Choice();
  const auto results = control.Results(Id());
  // A test that did not run, or left no results, skips drawing and the summary; the range and
  // header steps below still run.
  if (control.Ran() && results != nullptr) {
    // Charts not drawn while the test ran are drawn once here from the full results.
    if (!choice.realtimeChart) frame_.control->DrawCharts(Id());
    summary_ = SummaryOf(*results, choice);
    ShowSummary();
    // wholeRange is true only when the test ended as kDone; recovered is false here.
    Ended(*results, choice, control.Outcome().end == TestEnd::kDone, false);
  }
  // A measured range shows in the page's boxes.
  if (!choice.request.range && control.Prepared()) {
    RangeBoxes boxes = settings_.range->Boxes();
    boxes.lbaEnd = SizeHexText(static_cast<uint32_t>(control.Prepared()->range.end));
    boxes.end = MsfOf(control.Prepared()->range.end);
    settings_.range->SetBoxes(boxes);
  }
  labels_.header->setText(look_.finalHeader);
}

void ScanPage::Ended(const TestResults&, const TestChoice&, bool, bool) {}

// The same steps as a test's end, with wholeRange false and recovered true; `results` is
// dereferenced, so it must not be null.
void ScanPage::ShowRecovered(std::shared_ptr<const TestResults> results, const TestChoice& choice) {
  ClearCharts(choice.dvd);
  KeepOverlayFor(choice.dvd);
  frame_.control->ShowResults(results, choice);
  ResetScanLabels(labels_);
  summary_ = SummaryOf(*results, choice);
  ShowSummary();
  Ended(*results, choice, false, true);
  labels_.header->setText(look_.finalHeader);
}

void ScanPage::ShowSummary() {
  // Before the first test and while one runs there is no summary, and the labels stay as they are.
  if (!summary_) return;
  const auto show = [](QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
  };
  // At the end the "current" labels show each series' maximum, not the last reading.
  show(labels_.cur1, MaxText(summary_->first));
  show(labels_.cur2, MaxText(summary_->second));
  show(labels_.avg1, AverageText(summary_->first));
  show(labels_.avg2, AverageText(summary_->second));
  show(labels_.tot1, TotalText(summary_->first));
  show(labels_.tot2, TotalText(summary_->second));
}

QString ScanPage::ProgressText() const {
  return labels_.progress->text();
}

void ScanPage::Redraw(bool first) {
  const TestControl& control = *frame_.control;
  // Nothing to rebuild without results, and no rebuild while a test is still filling them.
  if (control.Results(Id()) == nullptr || control.Running()) return;
  frame_.status("Updating chart ...");
  frame_.control->Redraw(Id(), first, Colours());
  // The rebuilt lower series is put back into the upper chart when the charts are combined.
  KeepCombined();
  frame_.status("Done.");
}

void ScanPage::KeepCombined() {
  // Only when the upper chart already shows the other, that is, when the charts are combined.
  if (upper_->ShowsOther()) upper_->ShowAlso(lower_);
}

void ScanPage::CombineCharts() {
  // A hidden lower chart means they are combined already, so a second call does nothing.
  if (lower_->isHidden()) return;
  upper_->ShowAlso(lower_);
  lower_->hide();
}

void ScanPage::SplitCharts() {
  if (!lower_->isHidden()) return;
  upper_->ShowAlone();
  lower_->show();
}

void ScanPage::ShowMeasuredSize(uint32_t size) {
  // A size of 0 means nothing was measured, and the boxes stay.
  if (size != 0) settings_.range->SetBoxes(FilledBoxes(settings_.range->Boxes(), size));
}

void ScanPage::AddReportFacts(ReportFacts& f) const {
  f.speed = settings_.speed->currentText().toStdString();
  const RangeBoxes boxes = settings_.range->Boxes();
  f.start = boxes.start;
  f.lbaStart = boxes.lbaStart;
  f.position = labels_.position->text().toStdString();
  const auto text = [](const QLabel* label) { return label->text().toStdString(); };
  f.rows = {
      SummaryTexts{text(labels_.row1), text(labels_.cur1), text(labels_.avg1), text(labels_.tot1)},
      SummaryTexts{text(labels_.row2), text(labels_.cur2), text(labels_.avg2), text(labels_.tot2)}};
  // load() reads the atomic sample counter once.
  if (const auto results = frame_.control->Results(Id()))
    f.samplingCount = results->samplingCount.load();
}

std::vector<ReportChart> ScanPage::ReportCharts() const {
  std::vector<ReportChart> charts{{upper_->Plot(), upper_->size()}};
  // Combined charts show both series in the upper chart alone.
  if (!lower_->isHidden()) charts.push_back({lower_->Plot(), lower_->size()});
  return charts;
}

std::optional<SavedScanKind> ScanPage::ShownKind() const {
  if (frame_.control->Results(Id()) == nullptr) return std::nullopt;
  // The disc kind of the shown results picks the page's CD or DVD kind of saved scan.
  return frame_.control->ShownChoice(Id()).dvd ? look_.dvdScan : look_.cdScan;
}

void ScanPage::ShowSavedScan(const SavedScan& scan, bool owned) {
  const BarColours colours = Colours();
  for (const bool first : {true, false}) {
    ChartView* view = ChartOf(first);
    // Unless `owned`, the axes are relabelled for the saved scan's disc.
    if (!owned) view->SetPositionLabels(scan.Dvd());
    // Bars are made for the ATER/ADER kind only on the kGroove page.
    std::vector<Bar> bars = OverlayBars(scan, Id() == Page::kGroove, first, colours);
    if (bars.empty()) {
      view->RemoveSavedScan();
      continue;
    }
    // A pair of PI_ and PO_ files: each chart names its own.
    const auto& saved = scan.files.size() == 2 && !first ? scan.files[1] : scan.files[0];
    view->ShowSavedScan(bars, "Saved: " + QString::fromStdString(saved.filename().string()));
  }
  // KeepOverlayFor uses this to remove the overlay when a test of the other disc kind begins.
  overlayDvd_ = scan.Dvd();
  UpdateOverlayEntries();
}

void ScanPage::RemoveOverlay() {
  upper_->RemoveSavedScan();
  lower_->RemoveSavedScan();
  UpdateOverlayEntries();
}

void ScanPage::KeepOverlayFor(bool dvd) {
  if (overlayDvd_ == dvd) return;
  // With nothing shown there is nothing to remove, and the menu entries stay as they are.
  if (upper_->ShowsSavedScan() || lower_->ShowsSavedScan()) RemoveOverlay();
}

void ScanPage::UpdateOverlayEntries() {
  const bool shown = upper_->ShowsSavedScan() || lower_->ShowsSavedScan();
  // Both menus follow either chart, since removal clears both charts.
  upperMenu_->removeOverlay->setEnabled(shown);
  lowerMenu_->removeOverlay->setEnabled(shown);
}

}  // namespace dorvex::ui
