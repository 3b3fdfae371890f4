// The chart library's header uses Qt's plain keywords; nothing here includes the core.
#undef QT_NO_KEYWORDS
#include "ui/main/chart_view.h"

#include <qcustomplot.h>

#include <QVBoxLayout>
#include <algorithm>

namespace dorvex::ui {

// Builds a bar series or a line series, never both; the other pointer stays null, and each method
// chooses its branch by whether bars_ is set.
ChartView::ChartView(const QString& name, Kind kind, QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)) {
  setObjectName(name);
  setAccessibleName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_);
  // Row 0, inserted above the axis rect, gives the title its own row.
  plot_->plotLayout()->insertRow(0);
  title_ = new QCPTextElement(plot_, "", QFont(font().family(), font().pointSize(), QFont::Bold));
  plot_->plotLayout()->addElement(0, 0, title_);
  if (kind == Kind::kBars) {
    bars_ = new QCPBars(plot_->xAxis, plot_->yAxis);
    // An outline of the bar's colour: a bar narrower than a pixel still shows.
    bars_->setPen(QPen(QColor(0, 0, 255), 0));
    bars_->setBrush(QColor(0, 0, 255));
  } else {
    line_ = plot_->addGraph();
    line_->setPen(QPen(QColor(0, 0, 255), 1.5));
  }
  // At least about 20 average characters wide and 6 text lines high.
  setMinimumSize(fontMetrics().averageCharWidth() * 20, fontMetrics().height() * 6);
}

void ChartView::SetTitle(const QString& title) {
  title_->setText(title);
  // rpQueuedReplot merges several updates into one redraw in the event loop.
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

QString ChartView::Title() const {
  return title_->text();
}

void ChartView::SetData(const std::vector<double>& keys, const std::vector<double>& values) {
  const QVector<double> k(keys.begin(), keys.end());
  const QVector<double> v(values.begin(), values.end());
  if (bars_ != nullptr) {
    // The true flag says the keys are already sorted, so callers must pass them in rising order.
    bars_->setData(k, v, true);
  } else {
    line_->setData(k, v, true);
  }
  Rescale();
}

void ChartView::Append(const std::vector<double>& keys, const std::vector<double>& values) {
  // Empty input returns early, without a rescale or replot.
  if (keys.empty()) return;
  const QVector<double> k(keys.begin(), keys.end());
  const QVector<double> v(values.begin(), values.end());
  if (bars_ != nullptr) {
    // The flag refers to the new keys only; they are still merged with the points already held.
    bars_->addData(k, v, true);
  } else {
    line_->addData(k, v, true);
  }
  Rescale();
}

void ChartView::Rescale() {
  const int n = PointCount();
  if (n == 0) {
    // No points: the axes keep their last ranges.
    plot_->replot(QCustomPlot::rpQueuedReplot);
    return;
  }
  bool found = false;
  const QCPRange keys = bars_ != nullptr ? bars_->getKeyRange(found) : line_->getKeyRange(found);
  // One bar per sample, touching its neighbours.
  if (bars_ != nullptr && n > 1) bars_->setWidth(keys.size() / static_cast<double>(n - 1));
  // An automatic bottom axis spans the keys and is at least one unit wide: a single line point at
  // key 5 gives 5 to 6.
  if (bottomMax_ <= 0) plot_->xAxis->setRange(keys.lower, std::max(keys.upper, keys.lower + 1));
  // An automatic left axis runs from 0 to 10% above the highest value, at least to 1: a highest
  // value of 40 gives 0 to 44.
  if (leftMax_ <= 0) plot_->yAxis->setRange(0, std::max(1.0, MaxValue() * 1.1));
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::Clear() {
  SetData({}, {});
}

double ChartView::MaxValue() const {
  bool found = false;
  const QCPRange range =
      bars_ != nullptr ? bars_->getValueRange(found) : line_->getValueRange(found);
  // Negative or missing values give 0, matching the axis floor.
  return found ? std::max(0.0, range.upper) : 0.0;
}

void ChartView::RemoveHighest() {
  // Only bar charts: a line chart returns here and keeps its points.
  QSharedPointer<QCPBarsDataContainer> points = bars_ != nullptr ? bars_->data() : nullptr;
  if (points.isNull() || points->isEmpty()) return;
  auto highest = points->constBegin();
  for (auto it = points->constBegin(); it != points->constEnd(); ++it) {
    // Strict > keeps the first of equal maxima.
    if (it->value > highest->value) highest = it;
  }
  points->remove(highest->key);
  Rescale();
}

int ChartView::PointCount() const {
  return bars_ != nullptr ? bars_->data()->size() : line_->data()->size();
}

// A positive value fixes that axis and Rescale leaves it alone; 0 or less hands it back to
// Rescale, which only takes effect on the next data change.
void ChartView::SetAxisMaxima(double bottom, double left) {
  bottomMax_ = bottom;
  leftMax_ = left;
  if (bottom > 0) plot_->xAxis->setRange(0, bottom);
  if (left > 0) plot_->yAxis->setRange(0, left);
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace dorvex::ui
