#pragma once

#include <QString>

#include "ui/main/pages/page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace dorvex::ui {

class RangeGroup;

// The "Settings" pane of a scan page: range, speed and the options of its test.
struct ScanSettings {
  QWidget* pane = nullptr;
  QCheckBox* realtime = nullptr;  // chkRTChart0, chkRTChart1
  RangeGroup* range = nullptr;
  QComboBox* speed = nullptr;  // cboSpeed0, cboSpeed1
  // The error-rate page's.
  QCheckBox* removeSpike = nullptr;
  QLineEdit* piSum = nullptr;
  QLineEdit* poSum = nullptr;
  // The ATIP/ADIP page's.
  QCheckBox* write = nullptr;
};

// The performance page's "Settings" pane: its buttons and the tests' results.
struct PerformanceSettings {
  QWidget* pane = nullptr;
  QCheckBox* write = nullptr;
  QCheckBox* testWrite = nullptr;
  QPushButton* txRate = nullptr;
  QPushButton* fullSeek = nullptr;
  QPushButton* oneThirdSeek = nullptr;
  QPushButton* randomSeek = nullptr;
  QPushButton* ltlSeek = nullptr;
  QPushButton* seekTest = nullptr;
  QLabel *txStart = nullptr, *txCur = nullptr, *txEnd = nullptr, *txAvg = nullptr;
  QLabel *fullMax = nullptr, *fullAvg = nullptr, *thirdMax = nullptr, *thirdAvg = nullptr;
  QLabel *randMax = nullptr, *randAvg = nullptr, *ltlMax = nullptr, *ltlAvg = nullptr;
};

ScanSettings BuildErrorRateSettings();
ScanSettings BuildGrooveSettings();
PerformanceSettings BuildPerformanceSettings();

// The digit that ends the names of a page's controls ("lblCurC10", "txtLBAS1").
QString ControlSuffix(Page page);

// A label with a control name, its accessible name and a starting text.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent);

}  // namespace dorvex::ui
