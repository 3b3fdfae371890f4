/*
 * Builds the layout the info dialogs share: Query and Copy buttons above a read-only table whose
 * column count and widths come from the GridLayout. Query clears the grid and calls the subclass's
 * Query, which fills it through ShowRows. ShowRows keeps the rows in rows_, which Copy formats for
 * the clipboard. The window size is restored from the settings in the constructor and written back
 * in the destructor.
 */
#include "ui/dialogs/info_grid_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/busy_buttons.h"

namespace dorvex::ui {

namespace {

constexpr int kRowHeight = 20;
constexpr int kMargin = 8;

// Decodes one character per byte as Latin-1.
QString Text(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

InfoGridDialog::InfoGridDialog(AtapiDevice& dev, SettingsStore& settings, const GridLayout& layout,
                               QWidget* parent)
    : QDialog(parent),
      dev_(dev),
      settings_(settings),
      sizeKeys_(layout.sizeKeys),
      prompter_(&DefaultPrompter()) {
  setObjectName(layout.objectName);
  setWindowTitle(layout.caption);
  setSizeGripEnabled(true);

  cmdQuery = new QPushButton(tr("Query"), this);
  cmdQuery->setObjectName("cmdQuery");
  cmdCopy = new QPushButton(tr("Copy to Clipboard"), this);
  cmdCopy->setObjectName("cmdCopy");

  // Starts with no rows; the column count is the number of widths, e.g. 2 for disc info and 3 for
  // the media list.
  grdInfo = new QTableWidget(0, static_cast<int>(layout.columnWidths.size()), this);
  grdInfo->setObjectName("grdInfo");
  grdInfo->horizontalHeader()->hide();
  grdInfo->verticalHeader()->hide();
  // Default and minimum are both set so the rows keep 20 pixels.
  grdInfo->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grdInfo->verticalHeader()->setMinimumSectionSize(kRowHeight);
  for (int c = 0; c < grdInfo->columnCount(); ++c) {
    grdInfo->setColumnWidth(c, layout.columnWidths[static_cast<size_t>(c)]);
  }
  // The last column is stretched to fill the view, whatever width it was given.
  grdInfo->horizontalHeader()->setStretchLastSection(true);
  grdInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grdInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grdInfo->setShowGrid(true);

  buttons_ = new QHBoxLayout;
  buttons_->addWidget(cmdQuery);
  buttons_->addStretch(1);
  buttons_->addWidget(cmdCopy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->addLayout(buttons_);
  // Puts the grid's top near gridTop: gridTop 40, margin 8 and a 24-pixel button give 8 pixels of
  // spacing, or 0 when the button is taller.
  column->addSpacing(std::max(0, layout.gridTop - kMargin - cmdQuery->sizeHint().height()));
  column->addWidget(grdInfo, 1);

  connect(cmdQuery, &QPushButton::clicked, this, &InfoGridDialog::cmdQueryClick);
  connect(cmdCopy, &QPushButton::clicked, this, &InfoGridDialog::cmdCopyClick);

  // The layout's size is the fallback; RestoreWindowSize reads window.size(), so the resize must
  // come first.
  resize(layout.clientSize);
  RestoreWindowSize(*this, settings_, sizeKeys_);
}

InfoGridDialog::~InfoGridDialog() {
  // Saved when the dialog is destroyed, not when it is only hidden.
  SaveWindowSize(*this, settings_, sizeKeys_);
}

void InfoGridDialog::cmdQueryClick() {
  // Each Query starts from an empty grid, and nothing else is sent while it runs.
  ShowRows({});
  const BusyControls busy{cmdQuery, cmdCopy};
  Query();
}

void InfoGridDialog::cmdCopyClick() {
  // Formats rows_, not the table cells, so the third column from extra is never copied.
  const std::string text = InfoRowsCopyText(rows_);
  QGuiApplication::clipboard()->setText(Text(text));
}

void InfoGridDialog::ShowRows(std::vector<InfoRow> rows, const QStringList& extra) {
  rows_ = std::move(rows);
  // clearContents deletes the old items; setRowCount then sets the new row count.
  grdInfo->clearContents();
  grdInfo->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < grdInfo->rowCount(); ++r) {
    const InfoRow& row = rows_[static_cast<size_t>(r)];
    grdInfo->setItem(r, 0, new QTableWidgetItem(Text(row.caption)));
    grdInfo->setItem(r, 1, new QTableWidgetItem(Text(row.value)));
    // extra may be shorter than the rows: later rows get no third cell, and extra is ignored on
    // two-column grids.
    if (grdInfo->columnCount() > 2 && r < extra.size()) {
      grdInfo->setItem(r, 2, new QTableWidgetItem(extra[r]));
    }
  }
}

}  // namespace dorvex::ui
