/*
 * Builds a page's Test Range group box and moves its contents to and from RangeBoxes. ReadRange
 * takes the group's texts, checks them with ReadRangeBoxes and hands the numbers to TakeRange.
 * TakeRange writes the agreeing texts back into the group before it decides whether the range goes
 * into the TestRequest. A refusal comes back as a message, and the request changes only when the
 * range is taken.
 */
#include "ui/main/range_group.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engines/session/prepare_test.h"
#include "ui/main/settings_panes.h"

namespace dorvex::ui {

namespace {

QLineEdit* Box(const QString& name, const QString& text, const QString& accessible, int chars,
               QWidget* parent) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(name);
  box->setAccessibleName(accessible);
  // The maximum length also caps what can be typed: four digits for a minute, two for a second or
  // a frame, and ten for an LBA with its "0x".
  box->setMaxLength(chars);
  // As wide as its digits in the current font (so it follows the font and the screen's scale).
  const QFontMetrics metrics = box->fontMetrics();
  // A two-digit box, for example, is made as wide as "000" plus two average characters.
  box->setMaximumWidth(metrics.horizontalAdvance(QString(chars + 1, '0')) +
                       metrics.averageCharWidth() * 2);
  return box;
}

QString Text(const QLineEdit* box) {
  return box->text();
}

}  // namespace

RangeGroup::RangeGroup(Page page, const QString& sizeButtonText, QWidget* parent)
    : QGroupBox(" Test Range ", parent) {
  // Every object name gets the page's suffix, so the same control names can exist once on each
  // page.
  const QString n = ControlSuffix(page);
  setObjectName("grpRange" + n);
  autoDetect_ = new QRadioButton("Auto Detect", this);
  autoDetect_->setObjectName("optAutoDetect" + n);
  // Auto detect is the starting mode, which matches the default mode of RangeBoxes.
  autoDetect_->setChecked(true);
  msfMode_ = new QRadioButton("MSF Mode", this);
  msfMode_->setObjectName("optMSFMode" + n);
  lbaMode_ = new QRadioButton("LBA Mode", this);
  lbaMode_->setObjectName("optLBAMode" + n);
  sizeButton_ = new QPushButton(sizeButtonText, this);
  sizeButton_->setObjectName("cmdChkDiscSize" + n);

  ms_ = Box("txtMS" + n, "0", "Start minute", 4, this);
  ss_ = Box("txtSS" + n, "2", "Start second", 2, this);
  fs_ = Box("txtFS" + n, "0", "Start frame", 2, this);
  me_ = Box("txtME" + n, "0", "End minute", 4, this);
  se_ = Box("txtSE" + n, "0", "End second", 2, this);
  fe_ = Box("txtFE" + n, "0", "End frame", 2, this);
  lbaS_ = Box("txtLBAS" + n, "0", "Start LBA (hexadecimal)", 10, this);
  lbaE_ = Box("txtLBAE" + n, "0", "End LBA (hexadecimal)", 10, this);

  // Rows 0 to 6 hold auto detect with the size button, MSF mode with the start and end times, and
  // LBA mode with the start and end addresses.
  auto* grid = new QGridLayout(this);
  grid->addWidget(autoDetect_, 0, 0, 1, 2);
  grid->addWidget(sizeButton_, 0, 2, 1, 2);
  grid->addWidget(msfMode_, 1, 0, 1, 4);
  grid->addWidget(new QLabel("Start", this), 2, 0);
  grid->addWidget(ms_, 2, 1);
  grid->addWidget(ss_, 2, 2);
  grid->addWidget(fs_, 2, 3);
  grid->addWidget(new QLabel("End", this), 3, 0);
  grid->addWidget(me_, 3, 1);
  grid->addWidget(se_, 3, 2);
  grid->addWidget(fe_, 3, 3);
  grid->addWidget(lbaMode_, 4, 0, 1, 4);
  grid->addWidget(new QLabel("Start", this), 5, 0);
  grid->addWidget(lbaS_, 5, 1, 1, 3);
  grid->addWidget(new QLabel("End", this), 6, 0);
  grid->addWidget(lbaE_, 6, 1, 1, 3);
}

RangeBoxes RangeGroup::Boxes() const {
  RangeBoxes b;
  // When neither MSF nor LBA is checked, the mode reads as auto detect.
  b.mode = msfMode_->isChecked()   ? RangeMode::kMsf
           : lbaMode_->isChecked() ? RangeMode::kLba
                                   : RangeMode::kAutoDetect;
  b.start = {Text(ms_).toStdString(), Text(ss_).toStdString(), Text(fs_).toStdString()};
  b.end = {Text(me_).toStdString(), Text(se_).toStdString(), Text(fe_).toStdString()};
  b.lbaStart = Text(lbaS_).toStdString();
  b.lbaEnd = Text(lbaE_).toStdString();
  return b;
}

void RangeGroup::SetBoxes(const RangeBoxes& b) {
  // The mode radio buttons are left as they are; only the eight texts change.
  ms_->setText(QString::fromStdString(b.start.minute));
  ss_->setText(QString::fromStdString(b.start.second));
  fs_->setText(QString::fromStdString(b.start.frame));
  me_->setText(QString::fromStdString(b.end.minute));
  se_->setText(QString::fromStdString(b.end.second));
  fe_->setText(QString::fromStdString(b.end.frame));
  lbaS_->setText(QString::fromStdString(b.lbaStart));
  lbaE_->setText(QString::fromStdString(b.lbaEnd));
}

std::optional<std::string> TakeRange(RangeGroup& group, const RangeBoxes& boxes,
                                     const RangeValues& range, TestRequest& request) {
  if (boxes.mode == RangeMode::kAutoDetect) return std::nullopt;
  // The boxes of the other form show the same range.
  const RangeBoxes agreed = AgreeingBoxes(boxes, range);
  // The boxes are written before the order check, so even a refused range shows the same in both
  // forms.
  group.SetBoxes(agreed);
  // An end that is not above the start is refused, and request.range is left as it was.
  if (range.start >= range.end) return std::string(kRangeRefused);
  // The LBA texts come from the agreed boxes: computed ones in MSF mode, the typed ones in LBA
  // mode.
  request.range = ScanRange{range.start, range.end, agreed.lbaStart, agreed.lbaEnd};
  return std::nullopt;
}

std::optional<std::string> ReadRange(RangeGroup& group, TestRequest& request) {
  const RangeBoxes boxes = group.Boxes();
  const auto range = ReadRangeBoxes(boxes);
  // A box that cannot be read leaves both the group's texts and the request as they were.
  if (!range) return range.refusal;
  return TakeRange(group, boxes, *range.value, request);
}

}  // namespace dorvex::ui
