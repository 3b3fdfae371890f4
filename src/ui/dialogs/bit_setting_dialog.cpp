/*
 * Builds the book-type dialog and runs its three drive commands. RunQuery fills the disc and book
 * type fields. Only when the verdict is Changeable does it keep the query in queried_, which
 * enables Change and the combo box, and Write Now as well when the query allows it. Each command
 * disables Query and Exit through BusyControls while it runs. Status processes pending events so
 * that messages show while the drive works.
 */
#include "ui/dialogs/bit_setting_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "drive/commands/vendor.h"
#include "drive/identify/disc_kind.h"
#include "ui/dialogs/busy_buttons.h"

namespace dorvex::ui {

namespace {

QString KindName(DiscKind kind) {
  return QString::fromStdString(DiscKindName(kind)).trimmed();
}

}  // namespace

TBitSetting::TBitSetting(AtapiDevice& dev, QWidget* parent)
    : QDialog(parent), dev_(dev), prompter_(&DefaultPrompter()) {
  setObjectName("BitSetting");
  setWindowTitle(tr("Bit Setting"));

  cmdExit = new QPushButton(tr("Exit"), this);
  cmdExit->setObjectName("cmdExit");
  cmdExit->setToolTip(tr("Quit Bit Setting"));
  cmdExit->setDefault(true);
  txtDiscType = new QLineEdit(this);
  txtDiscType->setObjectName("txtDiscType");
  txtDiscType->setReadOnly(true);
  txtDiscType->setToolTip(tr("Current disc type"));
  txtBookType = new QLineEdit(this);
  txtBookType->setObjectName("txtBookType");
  txtBookType->setReadOnly(true);
  txtBookType->setToolTip(tr("Current book type"));
  cboBookTypeTo = new QComboBox(this);
  cboBookTypeTo->setObjectName("cboBookTypeTo");
  cboBookTypeTo->setToolTip(tr("You can select the booktype you want to change to"));
  // The combo items go in code order, so the current index is the code passed to SetBooktype and
  // the queried setting can be used as an index.
  for (uint8_t code = 0; code < 3; ++code) {
    cboBookTypeTo->addItem(QString::fromStdString(BooktypeName(code)));
  }
  cmdChangeNow = new QPushButton(tr(" Write Now !"), this);
  cmdChangeNow->setObjectName("cmdChangeNow");
  cmdSave = new QPushButton(tr(" Change"), this);
  cmdSave->setObjectName("cmdSave");
  cmdQuery = new QPushButton(tr(" Query"), this);
  cmdQuery->setObjectName("cmdQuery");
  Sbar = new QStatusBar(this);
  Sbar->setObjectName("Sbar");
  Sbar->setSizeGripEnabled(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Current Disc Type"), this), 0, 0);
  grid->addWidget(txtDiscType, 0, 1);
  grid->addWidget(cmdExit, 0, 2);
  grid->addWidget(new QLabel(tr("Current BookType"), this), 1, 0);
  grid->addWidget(txtBookType, 1, 1);
  grid->addWidget(cmdQuery, 1, 2);
  grid->addWidget(new QLabel(tr("Change BookType To"), this), 2, 0);
  grid->addWidget(cboBookTypeTo, 2, 1);
  grid->addWidget(cmdSave, 2, 2);
  grid->addWidget(cmdChangeNow, 3, 2);
  grid->setColumnStretch(1, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addStretch(1);
  column->addWidget(Sbar);
  column->setContentsMargins(8, 8, 8, 0);

  connect(cmdQuery, &QPushButton::clicked, this, &TBitSetting::cmdQueryClick);
  connect(cmdSave, &QPushButton::clicked, this, &TBitSetting::cmdSaveClick);
  connect(cmdChangeNow, &QPushButton::clicked, this, &TBitSetting::cmdChangeNowClick);
  connect(cmdExit, &QPushButton::clicked, this, &TBitSetting::cmdExitClick);

  cboBookTypeTo->setCurrentIndex(0);
  // Nothing can be changed until a query succeeds.
  DisableChanges();
  resize(309 + 90, 178 + 20);
}

void TBitSetting::Status(const QString& text) {
  Sbar->showMessage(text);
  // User input is excluded, so the message repaints but no click is handled in the middle of a
  // command.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBitSetting::DisableChanges() {
  queried_.reset();
  ShowChangeControls();
}

void TBitSetting::ShowChangeControls(bool busy) {
  // The writeNow flag is read only when changeable is true, so an empty queried_ is never
  // dereferenced.
  const bool changeable = queried_.has_value() && !busy;
  cmdSave->setEnabled(changeable);
  cboBookTypeTo->setEnabled(changeable);
  cmdChangeNow->setEnabled(changeable && queried_->writeNow);
}

void TBitSetting::RunQuery() {
  txtDiscType->clear();
  txtBookType->clear();
  // The old query is forgotten first, so a failed query leaves every change disabled.
  DisableChanges();
  Status(tr("Querying booktype settings ..."));
  const BooktypeQuery q = QueryBooktype(dev_);
  txtDiscType->setText(KindName(q.discKind));
  // The book type is shown only for DVD kinds.
  if (IsDvdKind(q.discKind)) txtBookType->setText(KindName(q.bookKind));
  if (q.verdict != BooktypeVerdict::Changeable) {
    Status(QString::fromStdString(BooktypeVerdictText(q.verdict)));
    return;
  }
  // The combo box starts at the drive's current setting.
  cboBookTypeTo->setCurrentIndex(q.setting);
  queried_ = q;
  ShowChangeControls();
  // The empty message clears the "Querying" status.
  Status(QString());
}

void TBitSetting::cmdQueryClick() {
  const BusyControls busy{cmdQuery, cmdExit};
  RunQuery();
}

void TBitSetting::cmdSaveClick() {
  // The slot is public, so it refuses to act without a query.
  if (!queried_) return;
  const BusyControls busy{cmdQuery, cmdExit};
  ShowChangeControls(true);
  const auto code = static_cast<uint8_t>(cboBookTypeTo->currentIndex());
  Status(SetBooktype(dev_, kBooktypeModeStore, code) ? tr(kBooktypeChanged)
                                                     : tr(kBooktypeChangeFailed));
  ShowChangeControls();
}

void TBitSetting::cmdChangeNowClick() {
  if (!queried_ || !queried_->writeNow) return;
  // The query and the code are taken before the prompt, so what is written and checked matches
  // what was confirmed.
  const BooktypeQuery queried = *queried_;
  const auto code = static_cast<uint8_t>(cboBookTypeTo->currentIndex());
  const BusyControls busy{cmdQuery, cmdExit};
  ShowChangeControls(true);
  {
    const QString question =
        tr("Write the book type %1 onto the DVD+RW in the drive now?\nIts book type is %2.")
            .arg(QString::fromStdString(BooktypeName(code)), KindName(queried.bookKind));
    // Declining restores the controls and writes nothing.
    if (!prompter_->Confirm(this, windowTitle(), question)) {
      ShowChangeControls();
      return;
    }

    // Only onto the disc that was queried: one put in since needs a Query of its own.
    if (!SameDiscAsQueried(dev_, queried.disc)) {
      // The query is forgotten, so only a new Query re-enables changes.
      Status(tr("The disc was changed: Query it first."));
      txtDiscType->clear();
      txtBookType->clear();
      DisableChanges();
      return;
    }
    Status(tr("Please wait ..."));
    if (!SetBooktype(dev_, kBooktypeModeWriteNow, code)) {
      Status(QString::fromStdString(WriteNowFailureText(dev_)));
      ShowChangeControls();
      return;
    }
  }
  // Querying again shows the new book type; the message follows because RunQuery ends by clearing
  // the status.
  RunQuery();
  Status(tr(kBooktypeChanged));
}

void TBitSetting::cmdExitClick() {
  close();
}

}  // namespace dorvex::ui
