#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engines/frame/status_function.h"
#include "engines/results/saved_scan.h"
#include "engines/results/summary.h"
#include "ui/main/pages/test_page.h"
#include "ui/main/settings_panes.h"
#include "ui/main/status_panes.h"

namespace dorvex::ui {

class ChartMenu;
class ChartView;

// Which of the window's stored choices belong to a scan page.
struct ScanChoiceKeys {
  int32_t WindowSettings::*speedCd;
  int32_t WindowSettings::*speedDvd;
  uint32_t WindowSettings::*colour1;
  uint32_t WindowSettings::*colour2;
  uint32_t WindowSettings::*errorColour;
  int32_t WindowSettings::*errorValue;
  bool WindowSettings::*realtime;
  // The upper and lower chart's places in WindowSettings::charts (the order of kChartKeys).
  size_t upperChart, lowerChart;
};

// What tells a scan page's parts apart.
struct ScanPageLook {
  QString title;                   // the tab's caption
  QString tabName;                 // tabBLER, tabATIP
  QString upperChart, lowerChart;  // chBLER1, chBLER2
  QString upperMenu, lowerMenu;    // the menus' suffixes: C10, C20
  QString header, finalHeader;     // the figures' heading while running and at the end
  bool errorEntries = false;       // the charts' menus have the error-rate entries
  SavedScanKind cdScan, dvdScan;   // the saved scans it overlays
};

// A page that scans the disc into two bar charts (the error-rate and the ATIP/ADIP page): the
// charts with their menus and the overlay of a saved scan, the range, speed and real-time
// choices, and the live figures.
class ScanPage : public TestPage {
 public:
  // Measures the disc's size (recorded or raw) for the page's "size" button.
  using SizeProbe = uint32_t (*)(AtapiDevice&, const StatusFunction&, const std::atomic<bool>*);

  ScanPage(Page id, const ScanPageLook& look, const ScanChoiceKeys& keys, ScanSettings settings,
           SizeProbe probe, PageFrame& frame, QObject* parent);

  PageViews Views() const override;
  void ShowDisc(const DiscSetup& disc) override;
  void LoadChoices() override;
  void StoreChoices() override;
  std::optional<std::string> ReadChoice(const DiscSetup& disc, PerfTestKind perfKind,
                                        TestChoice& choice) override;
  void Launching(const TestChoice& choice, const DiscSetup& disc) override;
  void TestBegins(const TestChoice& choice) override;
  void TestEnded() override;
  void ShowRecovered(std::shared_ptr<const TestResults> results, const TestChoice& choice) override;
  BarColours Colours() const override;
  QString ProgressText() const override;
  void AddReportFacts(ReportFacts& facts) const override;
  std::vector<ReportChart> ReportCharts() const override;
  void CombineCharts() override;
  void SplitCharts() override;

  RangeGroup* Range() const { return settings_.range; }
  QComboBox* SpeedList() const { return settings_.speed; }
  SizeProbe MeasureSize() const { return probe_; }
  // The disc's measured size into the range boxes.
  void ShowMeasuredSize(uint32_t size);

  // Overlay of a saved scan: the kind of saved scan the page's results are of (none without
  // results), drawing one over both charts, and taking it away.
  std::optional<SavedScanKind> ShownKind() const;
  bool Shows(SavedScanKind kind) const { return kind == look_.cdScan || kind == look_.dvdScan; }
  void ShowSavedScan(const SavedScan& scan, bool owned);
  void RemoveOverlay();

 protected:
  // The page's own boxes of a start, read after the range (nothing has changed yet), into the
  // request; the reason when refused.
  virtual std::optional<std::string> ReadOwnChoices(TestRequest& request) = 0;
  // The figures of a test's results, as the page shows them at the test's end.
  virtual ScanSummary SummaryOf(const TestResults& results, const TestChoice& choice) const = 0;
  // What the page adds at the end of a test that ran (`recovered`: a journal's scan instead).
  virtual void Ended(const TestResults& results, const TestChoice& choice, bool wholeRange,
                     bool recovered);
  // `summary_` into the maxima, averages and totals; text is made here, at the labels.
  void ShowSummary();
  // Rebuilds the upper (`first`) or lower chart from the page's results in the chart colours.
  void Redraw(bool first);
  // The lower chart's bars are also drawn in the upper one.
  void KeepCombined();
  ChartView* Upper() const { return upper_; }
  ChartView* Lower() const { return lower_; }
  ChartView* ChartOf(bool upper) const { return upper ? upper_ : lower_; }
  ChartMenu* MenuOf(bool upper) const { return upper ? upperMenu_ : lowerMenu_; }
  WindowSettings& Stored() const { return *frame_.settings; }

  ScanSettings settings_;
  ScanStatusLabels labels_;
  // The figures the page shows of its results, as numbers: none while its test runs (the
  // labels then show the test's live figures) and before its first.
  std::optional<ScanSummary> summary_;

 private:
  void BuildMenu(bool upper);
  void SpeedChanged();
  // A new test of a CD (`dvd` false) or a DVD: an overlay of the other kind goes.
  void KeepOverlayFor(bool dvd);
  void UpdateOverlayEntries();
  // Before new results: empty charts labelled for a CD or a DVD.
  void ClearCharts(bool dvd);

  ScanPageLook look_;
  ScanChoiceKeys keys_;
  SizeProbe probe_;
  ChartView* upper_ = nullptr;
  ChartView* lower_ = nullptr;
  ChartMenu* upperMenu_ = nullptr;
  ChartMenu* lowerMenu_ = nullptr;
  bool overlayDvd_ = false;  // the kind of disc the overlay is of
};

}  // namespace dorvex::ui
