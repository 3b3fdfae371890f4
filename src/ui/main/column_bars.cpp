/*
 * A chart plottable that draws its own bar series from a vector of Bar kept in key order. SetBars
 * and Append fill the vector. draw reduces the visible bars to one per pixel column, the tallest
 * winning, and draws each column as a one-pixel line in that bar's colour, then may write each
 * bar's value above it. Marker bars are drawn and count toward the value range, but MaxValue and
 * RemoveHighest skip them. Spacing, the average distance between keys, sets each bar's width and
 * the padding of the key range.
 */
#include "ui/main/column_bars.h"

#include <algorithm>
#include <cmath>

namespace dorvex::ui {

namespace {

// Marks are written only where each bar has room for its number.
constexpr double kMarkRoomPx = 24;

}  // namespace

ColumnBars::ColumnBars(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ColumnBars::SetBars(std::vector<Bar> bars) {
  bars_ = std::move(bars);
}

// New keys must come after the last one: draw's binary search and the key range rely on rising
// keys.
void ColumnBars::Append(const std::vector<Bar>& bars) {
  bars_.insert(bars_.end(), bars.begin(), bars.end());
}

std::optional<double> ColumnBars::RemoveHighest() {
  auto highest = bars_.end();
  for (auto it = bars_.begin(); it != bars_.end(); ++it) {
    // Markers are skipped; strict > keeps the first of equal values.
    if (!it->marker && (highest == bars_.end() || it->value > highest->value)) highest = it;
  }
  // Empty, or markers only: nothing is removed.
  if (highest == bars_.end()) return std::nullopt;
  const double value = highest->value;
  bars_.erase(highest);
  return value;
}

double ColumnBars::MaxValue() const {
  double top = 0;
  for (const Bar& b : bars_) {
    if (!b.marker) top = std::max(top, b.value);
  }
  // 0 when there are no bars or only markers.
  return top;
}

double ColumnBars::Spacing() const {
  // Keys 10 to 50 over 5 bars give 10; fewer than two bars or a zero span give 1.
  if (bars_.size() < 2) return 1;
  const double span = bars_.back().key - bars_.front().key;
  return span > 0 ? span / static_cast<double>(bars_.size() - 1) : 1;
}

double ColumnBars::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;  // bars are not selectable
}

QCPRange ColumnBars::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !bars_.empty();
  if (!foundRange) return {};
  const double half = Spacing() / 2;
  // Half a spacing past each end so the outer bars show whole: keys 10 to 50 with spacing 10 give
  // 5 to 55.
  return {bars_.front().key - half, bars_.back().key + half};
}

QCPRange ColumnBars::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                   const QCPRange&) const {
  foundRange = !bars_.empty();
  double top = 0;
  // Unlike MaxValue, markers count here, so the axis fits them too.
  for (const Bar& b : bars_) top = std::max(top, b.value);
  // A logarithmic axis needs a lower end above 0.
  const double bottom = inSignDomain == QCP::sdPositive ? 0.5 : 0;
  // The upper end is at least twice the bottom; with no bars the range is 0 to 0, or 0.5 to 1,
  // with foundRange false.
  return {bottom, std::max(top, bottom * 2)};
}

void ColumnBars::draw(QCPPainter* painter) {
  QCPAxis* keyAxis = mKeyAxis.data();
  QCPAxis* valueAxis = mValueAxis.data();
  if (keyAxis == nullptr || valueAxis == nullptr || bars_.empty()) return;
  const QRect area = keyAxis->axisRect()->rect();
  const int left = area.left(), width = area.width();
  if (width <= 0) return;

  // The tallest bar of each pixel column.
  std::vector<int> tallest(static_cast<size_t>(width), -1);
  const QCPRange range = keyAxis->range();
  const double half = Spacing() / 2;
  // The first bar whose key is at least range.lower - half; the loop stops at the first bar whose
  // left edge lies past range.upper.
  auto first = std::lower_bound(bars_.begin(), bars_.end(), range.lower - half,
                                [](const Bar& b, double key) { return b.key < key; });
  for (auto it = first; it != bars_.end() && it->key - half <= range.upper; ++it) {
    const int from =
        std::clamp(static_cast<int>(keyAxis->coordToPixel(it->key - half)) - left, 0, width - 1);
    const int to =
        std::clamp(static_cast<int>(keyAxis->coordToPixel(it->key + half)) - left, from, width - 1);
    const int index = static_cast<int>(it - bars_.begin());
    // Many bars can share a column: 10000 visible bars over 500 pixels put about 20 in each, and
    // only the tallest is drawn.
    for (int x = from; x <= to; ++x) {
      const int t = tallest[static_cast<size_t>(x)];
      // A later bar wins only if strictly taller; on a tie the earlier one stays.
      if (t < 0 || bars_[static_cast<size_t>(t)].value < it->value)
        tallest[static_cast<size_t>(x)] = index;
    }
  }

  const bool log = valueAxis->scaleType() == QCPAxis::stLogarithmic;
  const QCPRange values = valueAxis->range();
  auto pixelOf = [&](double v) {
    // On a log axis, values at or below the lower end are raised to it, since 0 has no place on
    // that scale.
    if (log && v <= values.lower) v = values.lower;
    return valueAxis->coordToPixel(std::clamp(v, values.lower, values.upper));
  };
  // Bars rise from 0 on a linear axis and from the lower end on a log axis.
  const double base = pixelOf(log ? values.lower : 0.0);
  // One-pixel lines without antialiasing fill each column exactly.
  painter->setRenderHint(QPainter::Antialiasing, false);
  QRgb colour = 0;
  QPen pen(QColor::fromRgb(colour), 1);
  painter->setPen(pen);
  for (int x = 0; x < width; ++x) {
    const int t = tallest[static_cast<size_t>(x)];
    if (t < 0) continue;
    const Bar& b = bars_[static_cast<size_t>(t)];
    // The pen is changed only when the colour differs from the previous column's.
    if (b.colour != colour) {
      colour = b.colour;
      pen.setColor(QColor::fromRgb(colour));
      painter->setPen(pen);
    }
    // +0.5 puts the line in the middle of the pixel.
    const double px = left + x + 0.5;
    painter->drawLine(QLineF(px, base, px, pixelOf(b.value)));
  }

  if (!marks_) return;
  // Marks only where each bar has room for its number.
  const double barPx = std::abs(keyAxis->coordToPixel(half * 2) - keyAxis->coordToPixel(0));
  if (barPx < kMarkRoomPx) return;
  painter->setPen(Qt::black);
  for (auto it = first; it != bars_.end() && it->key - half <= range.upper; ++it) {
    // At most 4 significant digits: 3.14159 shows as 3.142.
    const QString text = QString::number(it->value, 'g', 4);
    const double x = keyAxis->coordToPixel(it->key);
    const double y = pixelOf(it->value);
    // A text box one bar wide whose bottom sits 2 pixels above the bar's top; every visible bar
    // gets one, markers included.
    painter->drawText(QRectF(x - barPx / 2, y - painter->fontMetrics().height() - 2, barPx,
                             painter->fontMetrics().height()),
                      Qt::AlignCenter, text);
  }
}

void ColumnBars::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  // The first bar's colour, or blue when there are no bars.
  painter->fillRect(rect, bars_.empty() ? QColor(Qt::blue) : QColor::fromRgb(bars_.front().colour));
}

}  // namespace dorvex::ui
