/*
 * Holds bars either as an owned list or as the first entries of a growing source, and updates the
 * tallest values and the per-kRun runs as bars arrive, so no call rescans what was already taken.
 * SetBars, Append, SetSource and SourceGrew each pass the first new index to TakeHeights. Append
 * and RemoveHighest first turn a source into a list through TakeList. draw reduces the visible
 * bars to the tallest one per pixel column, using the runs to skip bars left of the view and to
 * take a run that fits one column in a single step; it then fills one-pixel columns, tops and
 * value marks.
 */
#include "ui/charts/column_bars.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dorvex::ui {

namespace {

// Marks are written only where each bar has room for its number.
constexpr double kMarkRoomPx = 24;
// The opaque top of a translucent bar.
constexpr int kTopPx = 2;

}  // namespace

ColumnBars::ColumnBars(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ColumnBars::SetBars(const std::vector<Bar>& bars) {
  // The source is dropped first, so Count() and At() read the new list.
  source_.reset();
  bars_.assign(bars.begin(), bars.end());
  ForgetHeights();
  TakeHeights(0);
}

void ColumnBars::Append(const std::vector<Bar>& bars) {
  // A source becomes a list first, so the appended bars follow the bars already taken and keep
  // their indices and runs valid.
  TakeList();
  const size_t before = bars_.size();
  bars_.insert(bars_.end(), bars.begin(), bars.end());
  // If the list held 130 bars, index 130 is 130 % 64 = 2, so the new bars continue run 2 (indices
  // 128 to 191) before new runs start.
  TakeHeights(before);
}

void ColumnBars::SetSource(std::shared_ptr<const BarSource> source) {
  bars_.clear();
  source_ = std::move(source);
  // With the count at zero, SourceGrew takes in every entry the source has now.
  sourceCount_ = 0;
  ForgetHeights();
  SourceGrew();
}

void ColumnBars::SourceGrew() {
  if (!source_) return;
  const size_t before = sourceCount_;
  // Only the entries from the last count up to Size() are scanned, since earlier entries never
  // change.
  sourceCount_ = source_->Size();
  TakeHeights(before);
}

void ColumnBars::ShowSame(const ColumnBars& other) {
  if (other.source_) {
    SetSource(other.source_);
  } else {
    source_.reset();
    // Copying the heights and runs along with the list avoids a rescan; they stay consistent
    // because they describe exactly these bars.
    bars_ = other.bars_;
    top_ = other.top_;
    measuredTop_ = other.measuredTop_;
    runs_ = other.runs_;
  }
}

const BarList& ColumnBars::Bars() const {
  TakeList();
  return bars_;
}

void ColumnBars::TakeList() const {
  if (!source_) return;
  // Only the entries taken so far are copied; anything the source gained since the last SourceGrew
  // is left out. bars_ is empty here because SetSource cleared it.
  for (size_t i = 0; i < sourceCount_; ++i) bars_.push_back(source_->At(i));
  source_.reset();
}

void ColumnBars::TakeHeights(size_t from) {
  for (size_t i = from, n = Count(); i < n; ++i) {
    const Bar b = At(i);
    top_ = std::max(top_, b.value);
    if (!b.marker) measuredTop_ = std::max(measuredTop_, b.value);
    // A run starts at every multiple of kRun, so run r always covers indices r*kRun up to
    // r*kRun+63; draw walks a run's bars by that rule.
    if (i % kRun == 0) {
      runs_.push_back({b, b.key, b.key});
      continue;
    }
    Run& run = runs_.back();
    run.lastKey = b.key;
    // Strict comparison keeps the first of equal bars.
    if (b.value > run.tallest.value) run.tallest = b;
  }
}

void ColumnBars::ForgetHeights() {
  top_ = measuredTop_ = 0;
  runs_.clear();
}

std::optional<double> ColumnBars::RemoveHighest() {
  TakeList();
  auto highest = bars_.end();
  for (auto it = bars_.begin(); it != bars_.end(); ++it) {
    // Markers never qualify, and strict comparison picks the first of equal heights.
    if (!it->marker && (highest == bars_.end() || it->value > highest->value)) highest = it;
  }
  if (highest == bars_.end()) return std::nullopt;
  const double value = highest->value;
  bars_.erase(highest);
  // Heights and runs are rebuilt from scratch because the erase shifts every later bar across run
  // boundaries.
  ForgetHeights();
  TakeHeights(0);
  return value;
}

double ColumnBars::Spacing() const {
  const size_t n = Count();
  // The spacing is the average key distance: keys 0, 10 and 20 give 20 / 2 = 10. Fewer than two
  // bars, or a span of zero, give 1.
  if (n < 2) return 1;
  const double span = At(n - 1).key - At(0).key;
  return span > 0 ? span / static_cast<double>(n - 1) : 1;
}

double ColumnBars::selectTest(const QPointF&, bool, QVariant*) const {
  return -1;  // bars are not selectable
}

QCPRange ColumnBars::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = Count() > 0;
  if (!foundRange) return {};
  // Half a spacing on each side keeps the end bars fully inside: keys 0 to 20 with spacing 10 give
  // -5 to 25.
  const double half = Spacing() / 2;
  return {At(0).key - half, At(Count() - 1).key + half};
}

QCPRange ColumnBars::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                   const QCPRange&) const {
  foundRange = Count() > 0;
  // A logarithmic axis needs a lower end above 0.
  const double bottom = inSignDomain == QCP::sdPositive ? 0.5 : 0;
  return {bottom, std::max(top_, bottom * 2)};
}

void ColumnBars::draw(QCPPainter* painter) {
  QCPAxis* keyAxis = mKeyAxis.data();
  QCPAxis* valueAxis = mValueAxis.data();
  const size_t count = Count();
  if (keyAxis == nullptr || valueAxis == nullptr || count == 0) return;
  const QRect area = keyAxis->axisRect()->rect();
  const int left = area.left(), width = area.width();
  if (width <= 0) return;

  // The key axis is linear: one multiply-add a bar instead of the axis's own mapping.
  const QCPRange range = keyAxis->range();
  const double p0 = keyAxis->coordToPixel(range.lower);
  // Pixels per key unit. column() gives absolute pixels; the callers subtract left to get column
  // indices.
  const double scale = (keyAxis->coordToPixel(range.upper) - p0) / range.size();
  const auto column = [&](double key) {
    return static_cast<int>(p0 + (key - range.lower) * scale);
  };

  // The tallest bar of each pixel column (the first of equals, as the bars come).
  std::vector<Bar> tallest(static_cast<size_t>(width));
  // taken separates an empty column from one whose tallest bar has height 0.
  std::vector<bool> taken(static_cast<size_t>(width), false);
  const auto take = [&](int x, const Bar& b) {
    const auto at = static_cast<size_t>(x);
    // Strict comparison keeps the first of equal bars, in the order the bars come.
    if (!taken[at] || tallest[at].value < b.value) {
      tallest[at] = b;
      taken[at] = true;
    }
  };
  const double half = Spacing() / 2;
  const double lowest = range.lower - half;  // bars with a key below it are out of sight
  const auto beyond = [&](double key) { return key - half > range.upper; };
  size_t firstRun = 0;
  // Binary search over the ascending runs: it ends with firstRun equal to the number of leading
  // runs whose last key lies left of the view. With 5 runs the steps are 4, 2 and 1.
  for (size_t step = std::bit_floor(runs_.size()); step > 0; step /= 2) {
    if (firstRun + step <= runs_.size() && runs_[firstRun + step - 1].lastKey < lowest)
      firstRun += step;
  }
  for (size_t r = firstRun; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    // Keys ascend, so once a run starts past the right edge, no later bar can show.
    if (beyond(run.firstKey)) break;
    const int from = std::clamp(column(run.firstKey - half) - left, 0, width - 1);
    const int to = std::clamp(column(run.lastKey + half) - left, from, width - 1);
    // A run that fits one column and lies wholly in view contributes only its tallest bar.
    // Otherwise its bars are checked one by one, so that bars out of view are not clamped into the
    // edge columns.
    if (from == to && run.firstKey >= lowest && !beyond(run.lastKey)) {
      take(from, run.tallest);
      continue;
    }
    // A run across columns or the chart's edge: bar by bar.
    for (size_t i = r * kRun, end = std::min(count, i + kRun); i < end; ++i) {
      const Bar b = At(i);
      if (b.key < lowest) continue;
      if (beyond(b.key)) break;
      const int x0 = std::clamp(column(b.key - half) - left, 0, width - 1);
      const int x1 = std::clamp(column(b.key + half) - left, x0, width - 1);
      // A bar wider than a pixel claims every column it covers.
      for (int x = x0; x <= x1; ++x) take(x, b);
    }
  }

  const bool log = valueAxis->scaleType() == QCPAxis::stLogarithmic;
  const QCPRange values = valueAxis->range();
  auto pixelOf = [&](double v) {
    // On a logarithmic axis, values at or below its lower end, 0 included, are drawn at that end.
    if (log && v <= values.lower) v = values.lower;
    return valueAxis->coordToPixel(std::clamp(v, values.lower, values.upper));
  };
  // The foot is 0 on a linear axis and the axis's lower end on a logarithmic one.
  const double base = pixelOf(log ? values.lower : 0.0);
  painter->setRenderHint(QPainter::Antialiasing, false);
  // One pixel wide, from the foot to the bar's height: filled, which the raster engine does
  // far faster than stroking a line with a pen.
  for (int x = 0; x < width; ++x) {
    const auto at = static_cast<size_t>(x);
    if (!taken[at]) continue;
    const Bar& b = tallest[at];
    // Whole pixels: the column is exactly the one the bar falls into.
    const int y = static_cast<int>(std::lround(pixelOf(b.value)));
    const int foot = static_cast<int>(std::lround(base));
    // Pixel y grows downward, so the smaller of the two is the top; a height of at least 1 keeps
    // zero bars visible as one pixel.
    painter->fillRect(QRect(left + x, std::min(foot, y), 1, std::max(1, std::abs(foot - y))),
                      ColourOf(b.colour));
  }
  if (alpha_ < 255) DrawTops(painter, tallest, taken, left, pixelOf);

  if (!marks_) return;
  // Marks only where each bar has room for its number.
  const double barPx = std::abs(half * 2 * scale);
  if (barPx < kMarkRoomPx) return;
  painter->setPen(Qt::black);
  // Starts at the first bar of the first visible run; bars left of the view are skipped one by
  // one.
  for (size_t i = firstRun * kRun; i < count; ++i) {
    const Bar b = At(i);
    if (b.key < lowest) continue;
    if (beyond(b.key)) break;
    const QString text = QString::number(b.value, 'g', 4);
    const double x = keyAxis->coordToPixel(b.key);
    const double y = pixelOf(b.value);
    // The box is centred on the bar's key and sits one text line above the bar's top.
    painter->drawText(QRectF(x - barPx / 2, y - painter->fontMetrics().height() - 2, barPx,
                             painter->fontMetrics().height()),
                      Qt::AlignCenter, text);
  }
}

void ColumnBars::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  // The legend takes the first bar's colour, or blue when there are no bars.
  const QRgb colour = Count() == 0 ? QColor(Qt::blue).rgb() : At(0).colour;
  painter->fillRect(rect, ColourOf(colour));
  if (alpha_ < 255)
    painter->fillRect(QRectF(rect.topLeft(), QSizeF(rect.width(), kTopPx)),
                      QColor::fromRgb(colour));
}

// The top of each translucent column, opaque and a few pixels high.
template <class PixelOf>
void ColumnBars::DrawTops(QCPPainter* painter, const std::vector<Bar>& tallest,
                          const std::vector<bool>& taken, int left, PixelOf pixelOf) const {
  for (size_t x = 0; x < tallest.size(); ++x) {
    if (!taken[x]) continue;
    // The opaque top reaches kTopPx pixels down from the bar's height.
    const int top = static_cast<int>(std::lround(pixelOf(tallest[x].value)));
    painter->fillRect(QRect(left + static_cast<int>(x), top, 1, kTopPx),
                      QColor::fromRgb(tallest[x].colour));
  }
}

QColor ColumnBars::ColourOf(QRgb colour) const {
  QColor c = QColor::fromRgb(colour);
  // Every bar fill uses the plottable's opacity.
  c.setAlpha(alpha_);
  return c;
}

}  // namespace dorvex::ui
