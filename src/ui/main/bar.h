#pragma once

#include <QColor>

namespace dorvex::ui {

// One bar of a chart: its position, height and colour. A marker stands for a position the drive
// could not read; it is drawn like a bar but is no measured value.
struct Bar {
  double key = 0;
  double value = 0;
  QRgb colour = 0;
  bool marker = false;
  bool operator==(const Bar&) const = default;
};

}  // namespace dorvex::ui
