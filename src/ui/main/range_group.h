#pragma once

#include <QGroupBox>

#include "ui/main/range_form.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dorvex::ui {

// The " Test Range " group of a page: auto detect with its size button, MSF mode with start
// and end times, LBA mode with hexadecimal start and end. Control names end in the page number.
class RangeGroup : public QGroupBox {
  Q_OBJECT
 public:
  RangeGroup(int page, const QString& sizeButtonText, QWidget* parent = nullptr);

  RangeBoxes Boxes() const;
  void SetBoxes(const RangeBoxes& boxes);
  QPushButton* SizeButton() const { return sizeButton_; }

 private:
  QRadioButton* autoDetect_;
  QRadioButton* msfMode_;
  QRadioButton* lbaMode_;
  QPushButton* sizeButton_;
  QLineEdit *ms_, *ss_, *fs_, *me_, *se_, *fe_, *lbaS_, *lbaE_;
};

}  // namespace dorvex::ui
