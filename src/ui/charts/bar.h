#pragma once

#include <QColor>
#include <deque>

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

// A chart's bars. A test adds to them as it runs: a deque grows without moving what it holds,
// so a whole disc of bars is never copied again to make room.
using BarList = std::deque<Bar>;

}  // namespace dorvex::ui
