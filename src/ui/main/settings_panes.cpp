/*
 * Builds the Settings panes of the three test pages. Each builder makes a parentless QWidget,
 * creates its controls as children of it and lays them out, then returns a struct of plain
 * pointers to the controls the window reads and connects. The widgets belong to Qt's parent chain,
 * not to the struct. Control names here end in the page's digit written out by hand, while the
 * shared helpers at the end give the status panes the same naming through ControlSuffix.
 */
#include "ui/main/settings_panes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/main/range_group.h"

namespace dorvex::ui {

namespace {

// Shared by the realtime check boxes of the error-rate and ATIP/ADIP panes.
const char* kRealtimeHint =
    "Realtime chart - It will reduce the precision of your scan seriously.\n"
    "It is recommended not to check this option.";

QCheckBox* Check(const QString& name, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

QComboBox* SpeedList(const QString& name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setAccessibleName("Speed");
  return list;
}

QPushButton* Button(const QString& name, const QString& text, const QString& hint,
                    QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

// A box for a sum count of ECC blocks: at most six characters can be typed, and it is no wider
// than eight zeros plus two average characters for the frame and margins.
QLineEdit* SumBox(const QString& name, const QString& accessible, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setAccessibleName(accessible);
  box->setMaxLength(6);
  box->setMaximumWidth(box->fontMetrics().horizontalAdvance("00000000") +
                       box->fontMetrics().averageCharWidth() * 2);
  return box;
}

}  // namespace

ScanSettings BuildErrorRateSettings() {
  ScanSettings p;
  auto* page = new QWidget;
  p.pane = page;
  auto* layout = new QVBoxLayout(page);
  p.realtime = Check("chkRTChart0", "Realtime Chart", page);
  p.realtime->setToolTip(kRealtimeHint);
  p.removeSpike = Check("chkRmvSP0", "Remove the spike", page);
  p.removeSpike->setToolTip("Auto remove the spike(controller chip's bug)");
  p.range = new RangeGroup(Page::kErrorRate, "Check Size", page);
  p.speed = SpeedList("cboSpeed0", page);
  p.piSum = SumBox("txtPISum0", "PI Sum in ECC blocks", page);
  p.poSum = SumBox("txtPOSum0", "PIF Sum in ECC blocks", page);
  // Three rows of label, box and unit; the speed list has no unit, so it spans the two right
  // columns.
  auto* form = new QGridLayout;
  form->addWidget(new QLabel("Speed", page), 0, 0);
  form->addWidget(p.speed, 0, 1, 1, 2);
  form->addWidget(new QLabel("PI Sum", page), 1, 0);
  form->addWidget(p.piSum, 1, 1);
  form->addWidget(new QLabel("ECC Blocks", page), 1, 2);
  form->addWidget(new QLabel("PIF Sum", page), 2, 0);
  form->addWidget(p.poSum, 2, 1);
  form->addWidget(new QLabel("ECC Blocks", page), 2, 2);
  layout->addWidget(p.realtime);
  layout->addWidget(p.removeSpike);
  layout->addWidget(p.range);
  layout->addLayout(form);
  layout->addStretch(1);
  return p;
}

ScanSettings BuildGrooveSettings() {
  ScanSettings p;
  auto* page = new QWidget;
  p.pane = page;
  auto* layout = new QVBoxLayout(page);
  p.realtime = Check("chkRTChart1", "Realtime Chart", page);
  p.realtime->setToolTip(kRealtimeHint);
  p.write = Check("chkWrite1", "Write", page);
  // This pane has no sum boxes or spike option, so those struct members stay null.
  p.range = new RangeGroup(Page::kGroove, "Chk Raw Size", page);
  p.speed = SpeedList("cboSpeed1", page);
  auto* form = new QFormLayout;
  form->addRow("Speed", p.speed);
  layout->addWidget(p.realtime);
  layout->addWidget(p.write);
  layout->addWidget(p.range);
  layout->addLayout(form);
  layout->addStretch(1);
  return p;
}

namespace {

// "caption value unit" rows of result labels.
void ResultRow(QGridLayout* grid, int row, int column, const QString& caption, QLabel* value,
               const QString& unit) {
  // Captions and units take the value label's parent, so a row is owned by whatever group box the
  // value was made in. Each row fills three columns from `column`, so rows at columns 0 and 3
  // cover the six columns the buttons stretch over.
  auto* parent = value->parentWidget();
  grid->addWidget(new QLabel(caption, parent), row, column);
  grid->addWidget(value, row, column + 1, Qt::AlignRight);
  grid->addWidget(new QLabel(unit, parent), row, column + 2);
}

}  // namespace

PerformanceSettings BuildPerformanceSettings() {
  PerformanceSettings p;
  auto* page = new QWidget;
  p.pane = page;
  auto* layout = new QVBoxLayout(page);

  // The transfer-rate group: two options, four readouts in a two-by-two grid of ResultRows, then
  // its Start button across all six columns.
  auto* rate = new QGroupBox(" Transfer Rate ", page);
  rate->setObjectName("grpTransferRate");
  p.write = Check("chkWrite2", "Write Transfer Rate", rate);
  p.testWrite = Check("chkTestWrite", "Simulation", rate);
  p.txStart = NamedLabel("lblTxStart", "0.0", rate);
  p.txCur = NamedLabel("lblTxCur", "0.0", rate);
  p.txEnd = NamedLabel("lblTxEnd", "0.0", rate);
  p.txAvg = NamedLabel("lblTxAvg", "0.0", rate);
  // Button sets a tooltip only for a non-empty hint, so every button here gets one.
  p.txRate = Button("cmdTxRate", "Start", "Transfer rate", rate);
  auto* rateGrid = new QGridLayout(rate);
  rateGrid->addWidget(p.write, 0, 0, 1, 6);
  rateGrid->addWidget(p.testWrite, 1, 0, 1, 6);
  ResultRow(rateGrid, 2, 0, "Start ", p.txStart, "X");
  ResultRow(rateGrid, 2, 3, "Cur ", p.txCur, "X");
  ResultRow(rateGrid, 3, 0, "End ", p.txEnd, "X");
  ResultRow(rateGrid, 3, 3, "Avg ", p.txAvg, "X");
  rateGrid->addWidget(p.txRate, 4, 0, 1, 6);

  auto* seek = new QGroupBox(" Seek Time Test ", page);
  seek->setObjectName("grpSeekTime");
  p.fullSeek = Button("cmdFullSeek", "Full Stroke", "Full stroke access time", seek);
  p.oneThirdSeek = Button("cmd13Seek", "1/3 Stroke", "1/3 stroke access time", seek);
  p.randomSeek = Button("cmdRandSeek", "Random", "Random access time", seek);
  p.ltlSeek = Button("cmdLTLSeek", "LTL Random", "Layer to layer random access time", seek);
  p.fullMax = NamedLabel("lblFullMax", "0.0", seek);
  p.fullAvg = NamedLabel("lblFullAvg", "0.0", seek);
  p.thirdMax = NamedLabel("lbl13Max", "0.0", seek);
  p.thirdAvg = NamedLabel("lbl13Avg", "0.0", seek);
  p.randMax = NamedLabel("lblRandMax", "0.0", seek);
  p.randAvg = NamedLabel("lblRandAvg", "0.0", seek);
  p.ltlMax = NamedLabel("lblLTLMax", "0.0", seek);
  p.ltlAvg = NamedLabel("lblLTLAvg", "0.0", seek);
  p.seekTest = Button("cmdSeekTest", "Start", "All four seek tests", seek);
  auto* seekGrid = new QGridLayout(seek);
  // Each seek test takes a button row with a Max/Avg row below it; row advances by two per test,
  // so after the four tests the Start button lands on row 8.
  const QList<std::tuple<QPushButton*, QLabel*, QLabel*>> rows{
      {p.fullSeek, p.fullMax, p.fullAvg},
      {p.oneThirdSeek, p.thirdMax, p.thirdAvg},
      {p.randomSeek, p.randMax, p.randAvg},
      {p.ltlSeek, p.ltlMax, p.ltlAvg}};
  int row = 0;
  for (const auto& [button, max, avg] : rows) {
    seekGrid->addWidget(button, row, 0, 1, 6);
    ResultRow(seekGrid, row + 1, 0, "Max ", max, "ms");
    ResultRow(seekGrid, row + 1, 3, "Avg ", avg, "ms");
    row += 2;
  }
  seekGrid->addWidget(p.seekTest, row, 0, 1, 6);

  layout->addWidget(rate);
  layout->addWidget(seek);
  layout->addStretch(1);
  return p;
}

// The page's number as decimal text, used as the suffix of control names.
QString ControlSuffix(Page page) {
  return QString::number(PageNumber(page));
}

// The object name doubles as the accessible name.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAccessibleName(name);
  return label;
}

}  // namespace dorvex::ui
