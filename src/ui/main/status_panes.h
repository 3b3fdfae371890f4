#pragma once

#include <QWidget>

#include "ui/main/pages/page.h"

class QLabel;

namespace dorvex::ui {

// The "Status" pane of a scan page: its live figures.
struct ScanStatusLabels {
  QWidget* pane = nullptr;
  QLabel* header = nullptr;  // lblCurMax: "Current"/"Maximum", "Cur."/"Max."
  QLabel* row1 = nullptr;    // lblStatusC1: "C1", "PI", "ATER", "ADER"
  QLabel* row2 = nullptr;    // lblStatusC2
  QLabel *cur1 = nullptr, *cur2 = nullptr, *avg1 = nullptr, *avg2 = nullptr;
  QLabel *tot1 = nullptr, *tot2 = nullptr;
  QLabel *speedX = nullptr, *speedKb = nullptr, *position = nullptr, *progress = nullptr;
  QLabel* verdict = nullptr;  // lblVerdict0: the error-rate scan against the standard limits
};

// The performance page's "Status" pane.
struct PerformanceStatus {
  QWidget* pane = nullptr;
  QLabel* progress = nullptr;  // lblProgress2
};

ScanStatusLabels BuildScanStatus(Page page);
PerformanceStatus BuildPerformanceStatus();
// Every figure of a scan page back to its starting text.
void ResetScanLabels(const ScanStatusLabels& labels);

}  // namespace dorvex::ui
