#pragma once

#include <QTabWidget>
#include <array>

class QLabel;

namespace dorvex::ui {

// The live figures of one scan page (0 error rate, 1 ATIP/ADIP).
struct ScanStatusLabels {
  QLabel* header = nullptr;  // lblCurMax: "Current"/"Maximum", "Cur."/"Max."
  QLabel* row1 = nullptr;    // lblStatusC1: "C1", "PI", "ATER", "ADER"
  QLabel* row2 = nullptr;    // lblStatusC2
  QLabel *cur1 = nullptr, *cur2 = nullptr, *avg1 = nullptr, *avg2 = nullptr;
  QLabel *tot1 = nullptr, *tot2 = nullptr;
  QLabel *speedX = nullptr, *speedKb = nullptr, *position = nullptr, *progress = nullptr;
  QLabel* verdict = nullptr;  // lblVerdict0: the error-rate scan against the standard limits
};

// The three "Status" pages below the settings.
struct StatusPanes {
  QTabWidget* tabs = nullptr;  // pgInfo
  std::array<ScanStatusLabels, 2> scan;
  QLabel* progress2 = nullptr;  // lblProgress2
};

StatusPanes BuildStatusPanes(QWidget* parent);
// Every figure of a scan page back to its starting text.
void ResetScanLabels(const ScanStatusLabels& labels);

}  // namespace dorvex::ui
