#include "ui/main/chart_view.h"

#include <qcustomplot.h>

#include <QVBoxLayout>
#include <algorithm>

namespace dorvex::ui {

ChartView::ChartView(const QString& name, Kind kind, QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)) {
  setObjectName(name);
  setAccessibleName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_);
  plot_->plotLayout()->insertRow(0);
  title_ = new QCPTextElement(plot_, "", QFont(font().family(), font().pointSize(), QFont::Bold));
  plot_->plotLayout()->addElement(0, 0, title_);
  if (kind == Kind::kBars) {
    bars_ = new QCPBars(plot_->xAxis, plot_->yAxis);
    bars_->setPen(Qt::NoPen);
    bars_->setBrush(QColor(0, 0, 255));
  } else {
    line_ = plot_->addGraph();
    line_->setPen(QPen(QColor(0, 0, 255), 1.5));
  }
  setMinimumSize(fontMetrics().averageCharWidth() * 20, fontMetrics().height() * 6);
}

void ChartView::SetTitle(const QString& title) {
  title_->setText(title);
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

QString ChartView::Title() const {
  return title_->text();
}

void ChartView::SetData(const std::vector<double>& keys, const std::vector<double>& values) {
  const QVector<double> k(keys.begin(), keys.end());
  const QVector<double> v(values.begin(), values.end());
  if (bars_ != nullptr) {
    bars_->setData(k, v, true);
    // One bar per sample, touching its neighbours.
    if (k.size() > 1) bars_->setWidth((k.back() - k.front()) / static_cast<double>(k.size() - 1));
  } else {
    line_->setData(k, v, true);
  }
  if (bottomMax_ <= 0 && !k.isEmpty())
    plot_->xAxis->setRange(k.front(), std::max(k.back(), k.front() + 1));
  if (leftMax_ <= 0 && !v.isEmpty()) {
    plot_->yAxis->setRange(0, std::max(1.0, *std::max_element(v.begin(), v.end()) * 1.1));
  }
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::Clear() {
  SetData({}, {});
}

int ChartView::PointCount() const {
  return bars_ != nullptr ? bars_->data()->size() : line_->data()->size();
}

void ChartView::SetAxisMaxima(double bottom, double left) {
  bottomMax_ = bottom;
  leftMax_ = left;
  if (bottom > 0) plot_->xAxis->setRange(0, bottom);
  if (left > 0) plot_->yAxis->setRange(0, left);
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace dorvex::ui
