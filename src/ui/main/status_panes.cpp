/*
 * Builds the Status panes: a scan page's grid of current, average and total counts for two rows
 * plus its speed, position and progress, and the performance page's progress alone. Each label is
 * named with the page's digit through ControlSuffix and returned in a struct the window updates
 * during a test; ResetScanLabels puts the counts back to the starting texts set here.
 */
#include "ui/main/status_panes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/main/settings_panes.h"

namespace dorvex::ui {

ScanStatusLabels BuildScanStatus(Page page) {
  ScanStatusLabels l;
  const QString n = ControlSuffix(page);
  // The error-rate page gets the C1/C2 captions and the verdict label; any other page gets the
  // ATER/Cont. captions and no verdict.
  const bool errorRate = page == Page::kErrorRate;
  auto* widget = new QWidget;
  l.pane = widget;
  auto* layout = new QVBoxLayout(widget);
  auto* grid = new QGridLayout;
  // Row 0 holds the column headings over columns 1 to 3, and the row captions sit in column 0.
  l.header = NamedLabel("lblCurMax" + n, errorRate ? "Current" : "Cur.", widget);
  l.row1 = NamedLabel("lblStatusC1" + n, errorRate ? "C1" : "ATER", widget);
  l.row2 = NamedLabel("lblStatusC2" + n, errorRate ? "C2" : "Cont.", widget);
  l.cur1 = NamedLabel("lblCurC1" + n, "0", widget);
  l.cur2 = NamedLabel("lblCurC2" + n, "0", widget);
  l.avg1 = NamedLabel("lblAvgC1" + n, "0.0", widget);
  l.avg2 = NamedLabel("lblAvgC2" + n, "0.0", widget);
  l.tot1 = NamedLabel("lblTotC1" + n, "0", widget);
  l.tot2 = NamedLabel("lblTotC2" + n, "0", widget);
  grid->addWidget(l.header, 0, 1, Qt::AlignRight);
  grid->addWidget(new QLabel("Avg.", widget), 0, 2, Qt::AlignRight);
  grid->addWidget(new QLabel("Total", widget), 0, 3, Qt::AlignRight);
  grid->addWidget(l.row1, 1, 0);
  grid->addWidget(l.cur1, 1, 1, Qt::AlignRight);
  grid->addWidget(l.avg1, 1, 2, Qt::AlignRight);
  grid->addWidget(l.tot1, 1, 3, Qt::AlignRight);
  grid->addWidget(l.row2, 2, 0);
  grid->addWidget(l.cur2, 2, 1, Qt::AlignRight);
  grid->addWidget(l.avg2, 2, 2, Qt::AlignRight);
  grid->addWidget(l.tot2, 2, 3, Qt::AlignRight);

  auto* current = new QGroupBox(" Current ", widget);
  l.speedX = NamedLabel("lblCurSpeedX" + n, "00.0", current);
  l.speedKb = NamedLabel("lblCurSpeedKB" + n, "(0 KB/s)", current);
  // The KB/s readout is created but starts hidden.
  l.speedKb->hide();
  l.position = NamedLabel("lblCurPos" + n, "00:02:00 (0)", current);
  l.progress = NamedLabel("lblProgress" + n, "000.0", current);
  auto* cg = new QGridLayout(current);
  cg->addWidget(new QLabel("Speed", current), 0, 0);
  cg->addWidget(l.speedX, 0, 1, Qt::AlignRight);
  cg->addWidget(new QLabel("X", current), 0, 2);
  cg->addWidget(new QLabel("Position", current), 1, 0);
  cg->addWidget(l.position, 1, 1, 1, 2, Qt::AlignRight);
  cg->addWidget(new QLabel("Progress", current), 2, 0);
  cg->addWidget(l.progress, 2, 1, Qt::AlignRight);
  cg->addWidget(new QLabel("%", current), 2, 2);

  layout->addLayout(grid);
  if (errorRate) {
    // Only this page has a verdict, so other pages leave it null and ResetScanLabels checks for
    // that.
    l.verdict = NamedLabel("lblVerdict0", "", widget);
    l.verdict->setWordWrap(true);
    QFont bold = l.verdict->font();
    bold.setBold(true);
    l.verdict->setFont(bold);
    layout->addWidget(l.verdict);
  }
  layout->addWidget(current);
  layout->addStretch(1);
  return l;
}

PerformanceStatus BuildPerformanceStatus() {
  PerformanceStatus p;
  auto* widget = new QWidget;
  p.pane = widget;
  auto* layout = new QVBoxLayout(widget);
  auto* current = new QGroupBox(" Current ", widget);
  p.progress = NamedLabel("lblProgress2", "000.0", current);
  auto* cg = new QGridLayout(current);
  cg->addWidget(new QLabel("Progress", current), 0, 0);
  cg->addWidget(p.progress, 0, 1, Qt::AlignRight);
  cg->addWidget(new QLabel("%", current), 0, 2);
  layout->addWidget(current);
  layout->addStretch(1);
  return p;
}

void ResetScanLabels(const ScanStatusLabels& l) {
  // Speed, position, progress and the captions keep their text; only the counts, averages and
  // verdict are reset.
  for (QLabel* label : {l.cur1, l.cur2, l.tot1, l.tot2}) label->setText("0");
  for (QLabel* label : {l.avg1, l.avg2}) label->setText("0.0");
  // The tooltip is cleared too, so nothing from the last verdict is left.
  if (l.verdict != nullptr) {
    l.verdict->clear();
    l.verdict->setToolTip({});
  }
}

}  // namespace dorvex::ui
