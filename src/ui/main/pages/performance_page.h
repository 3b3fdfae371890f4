#pragma once

#include "ui/main/pages/test_page.h"
#include "ui/main/settings_panes.h"
#include "ui/main/status_panes.h"

namespace dorvex::ui {

class ChartView;
class ScanPage;

// "Performance": the transfer-rate curve and the seek-time tests, each started by its own
// button. Its range is the error-rate page's, or the ATIP/ADIP page's on a blank disc (which
// it measures by writing).
class PerformancePage final : public TestPage {
 public:
  PerformancePage(const ScanPage& readRange, const ScanPage& writeRange, PageFrame& frame,
                  QObject* parent);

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
  QString ProgressText() const override;
  QString ProgressTitle() const override;
  QString TestName() const override;
  void AddReportFacts(ReportFacts& facts) const override;
  std::vector<ReportChart> ReportCharts() const override;

 private:
  const ScanPage& readRange_;
  const ScanPage& writeRange_;
  PerformanceSettings settings_;
  // "Write Transfer Rate" ticked by the window for a blank disc, not by the user: it is not
  // kept, and the next recorded disc finds the box as the user left it.
  bool writeTickedForBlank_ = false;
  PerformanceStatus status_;
  ChartView* chart_ = nullptr;
};

}  // namespace dorvex::ui
