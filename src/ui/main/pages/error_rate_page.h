#pragma once

#include "ui/main/pages/scan_page.h"

namespace dorvex::ui {

// "BLER": the error-rate scan (C1/C2 of a CD, PI/PIF of a DVD) with its sums, the verdict
// against the standard limits, the spike removal and the CSV and RAW files.
class ErrorRatePage final : public ScanPage {
 public:
  ErrorRatePage(PageFrame& frame, QObject* parent);

  void ShowDisc(const DiscSetup& disc) override;
  void LoadChoices() override;
  void StoreChoices() override;
  void Launching(const TestChoice& choice, const DiscSetup& disc) override;
  QString ProgressTitle() const override;
  QString TestName() const override;
  std::vector<std::filesystem::path> FilesOf(SaveType type,
                                             const std::filesystem::path& file) const override;
  FileResult WriteData(SaveType type, const std::filesystem::path& file) const override;
  void AddReportFacts(ReportFacts& facts) const override;

 protected:
  std::optional<std::string> ReadOwnChoices(TestRequest& request) override;
  ScanSummary SummaryOf(const TestResults& results, const TestChoice& choice) const override;
  void Ended(const TestResults& results, const TestChoice& choice, bool wholeRange,
             bool recovered) override;

 private:
  // Which lists the shown results fill.
  ErrorRateLayout ShownLayout() const;
  // "Delete the highest value" on the upper or lower chart, with the figures following it.
  void DeleteHighest(bool upper);
  // The drive's spike (one equal peak in both counts) out of the charts and the figures.
  void RemoveSpike(const TestResults& results, const TestChoice& choice);
  // `wholeRange`: the scan ran to its end (a part of a disc proves no pass).
  void ShowVerdict(const TestResults& results, const TestChoice& choice, bool wholeRange);
};

}  // namespace dorvex::ui
