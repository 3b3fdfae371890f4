/*
 * Dialog for the drive's DVD region: Query lists the region status lines in a read-only text box,
 * and Set Rgn writes the region picked in the combo box. Both handlers hold a BusyControls over
 * the three controls and first wait out a unit attention on the device. A set reads the current
 * state to skip a region that is already set and to show the changes left, asks for confirmation,
 * then re-queries or shows the drive's sense text.
 */
#include "ui/dialogs/rpc_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "drive/commands/region.h"
#include "drive/info/region_status.h"
#include "drive/tables/sense_table.h"
#include "ui/dialogs/busy_buttons.h"

namespace dorvex::ui {

TRPC::TRPC(AtapiDevice& dev, QWidget* parent)
    : QDialog(parent), dev_(dev), prompter_(&DefaultPrompter()) {
  setObjectName("RPC");
  setWindowTitle(tr("RPC Setting"));

  memStatus = new QPlainTextEdit(this);
  memStatus->setObjectName("memStatus");
  memStatus->setReadOnly(true);
  memStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  cmdQuery = new QPushButton(tr("Query"), this);
  cmdQuery->setObjectName("cmdQuery");
  cboRgn = new QComboBox(this);
  cboRgn->setObjectName("cboRgn");
  // Items 1 to 8 at indexes 0 to 7; cmdSetRgnClick turns an index back into a region with +1.
  for (int region = 1; region <= 8; ++region) cboRgn->addItem(QString::number(region));
  cboRgn->setCurrentIndex(0);
  cmdSetRgn = new QPushButton(tr("Set Rgn"), this);
  cmdSetRgn->setObjectName("cmdSetRgn");

  auto* grid = new QGridLayout(this);
  grid->addWidget(memStatus, 0, 0, 3, 1);
  grid->addWidget(cmdQuery, 0, 1, 1, 2);
  grid->addWidget(cboRgn, 1, 1);
  grid->addWidget(cmdSetRgn, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(2, 1);

  connect(cmdQuery, &QPushButton::clicked, this, &TRPC::cmdQueryClick);
  connect(cmdSetRgn, &QPushButton::clicked, this, &TRPC::cmdSetRgnClick);
  resize(379 + 120, 174 + 40);
}

void TRPC::AddLine(const QString& line) {
  memStatus->appendPlainText(line);
}

void TRPC::RunQuery() {
  // Clears the box so the status lines replace what was there.
  memStatus->clear();
  for (const std::string& line : RegionStatusLines(dev_)) {
    AddLine(QString::fromStdString(line));
  }
}

void TRPC::cmdQueryClick() {
  const BusyControls busy{cmdQuery, cboRgn, cmdSetRgn};
  memStatus->clear();
  AddLine(tr("Clear Unit Attention ..."));
  // Lets the line paint before the blocking wait.
  QCoreApplication::processEvents();
  dev_.WaitWhileUnitAttention();
  RunQuery();
}

void TRPC::cmdSetRgnClick() {
  const BusyControls busy{cmdQuery, cboRgn, cmdSetRgn};
  const int region = cboRgn->currentIndex() + 1;
  dev_.WaitWhileUnitAttention();

  // The drive counts its changes; say what is left before spending one.
  const std::optional<RpcState> state = ReadRpcState(dev_);
  // Same mask: nothing to change, so nothing is sent and no change is spent.
  if (state && state->mask == RegionMask(region)) {
    prompter_->Inform(this, windowTitle(), tr("The drive's DVD region is already %1.").arg(region));
    return;
  }
  QString question = tr("Set the drive's DVD region to %1?").arg(region);
  // If the state could not be read, the question leaves out the count.
  if (state) {
    // A count of 0 adds the warning that the region then stays for good.
    const int left = ChangesLeftAfter(*state, region);
    question += "\n" + tr("Region changes left after this one: %1.").arg(left);
    if (left == 0) question += "\n" + tr("The region then stays for good.");
  }
  // Declined: nothing has been sent to the drive.
  if (!prompter_->Confirm(this, windowTitle(), question)) return;

  // On success the status is read again to show the new region; on failure the box holds only the
  // sense text.
  if (SetRegion(dev_, region)) {
    RunQuery();
    prompter_->Inform(this, windowTitle(), tr("Set DVD Region OK."));
  } else {
    memStatus->clear();
    AddLine(QString::fromStdString(SenseText(dev_)));
    prompter_->Error(this, windowTitle(), tr("Set DVD Region failed."));
  }
}

}  // namespace dorvex::ui
