#pragma once

#include <QTabWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorvex::ui {

class RangeGroup;

// The three "Settings" pages beside the charts, one per function page.
struct SettingsPanes {
  QTabWidget* tabs = nullptr;  // pgSetting
  // Page 0 (error rate).
  QCheckBox* rtChart0 = nullptr;
  QCheckBox* removeSpike0 = nullptr;
  RangeGroup* range0 = nullptr;
  QComboBox* speed0 = nullptr;
  QLineEdit* piSum0 = nullptr;
  QLineEdit* poSum0 = nullptr;
  // Page 1 (ATIP/ADIP).
  QCheckBox* rtChart1 = nullptr;
  QCheckBox* write1 = nullptr;
  RangeGroup* range1 = nullptr;
  QComboBox* speed1 = nullptr;
  // Page 2 (performance).
  QCheckBox* write2 = nullptr;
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

SettingsPanes BuildSettingsPanes(QWidget* parent);

// A label with a control name, its accessible name and a starting text.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent);

}  // namespace dorvex::ui
