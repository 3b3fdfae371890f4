#pragma once

#include <QGroupBox>
#include <optional>
#include <string>

#include "engines/session/test_request.h"
#include "ui/main/pages/page.h"
#include "ui/main/range_form.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dorvex::ui {

// The " Test Range " group of a page: auto detect with its size button, MSF mode with start
// and end times, LBA mode with hexadecimal start and end. Control names end in the page's digit.
class RangeGroup : public QGroupBox {
  Q_OBJECT
 public:
  RangeGroup(Page page, const QString& sizeButtonText, QWidget* parent = nullptr);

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

// A start's range from `boxes` (read from `group` and already checked as `range`): the boxes of
// the other form are made to agree and `request.range` is set (left empty in auto detect mode,
// where the test measures the disc). The reason when the range is refused.
std::optional<std::string> TakeRange(RangeGroup& group, const RangeBoxes& boxes,
                                     const RangeValues& range, TestRequest& request);
// The same, reading and checking the group's boxes first.
std::optional<std::string> ReadRange(RangeGroup& group, TestRequest& request);

}  // namespace dorvex::ui
