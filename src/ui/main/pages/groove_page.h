#pragma once

#include "ui/main/pages/scan_page.h"

namespace dorvex::ui {

// "ATER/ADER": the ATIP (CD) or ADIP (DVD) error scan, optionally while writing the disc, and
// its CSV file.
class GroovePage final : public ScanPage {
 public:
  GroovePage(PageFrame& frame, QObject* parent);

  void ShowDisc(const DiscSetup& disc) override;
  void LoadChoices() override;
  void StoreChoices() override;
  void Launching(const TestChoice& choice, const DiscSetup& disc) override;
  QString ProgressTitle() const override;
  QString TestName() const override;
  FileResult WriteData(SaveType type, const std::filesystem::path& file) const override;

 protected:
  std::optional<std::string> ReadOwnChoices(TestRequest& request) override;
  ScanSummary SummaryOf(const TestResults& results, const TestChoice& choice) const override;
};

}  // namespace dorvex::ui
