#include "ui/charts/chart_view.h"

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/charts/chart_ticker.h"
#include "ui/charts/column_bars.h"

namespace dorvex::ui {

namespace {

// At most 10 redraws a second: smooth enough for bars that come a few hundred a second at most,
// and a chart holding a whole disc costs the window little while the test runs.
constexpr int kReplotMs = 100;
// A chart whose redraw is slow (a whole disc of bars on a slow machine) waits longer between
// redraws: drawing takes at most about a twentieth of the time, the rest is the test's.
constexpr int kReplotShare = 20;
constexpr int kSlowestReplotMs = 500;
const QColor kPanel(240, 240, 240), kBack(242, 242, 255);
// A saved scan's bars let about half of the chart's own show through them.
constexpr int kSavedOpacity = 120;
const char* const kSavedLayer = "saved";

}  // namespace

ChartView::ChartView(const QString& name, Kind kind, QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)) {
  setObjectName(name);
  setAccessibleName(name);
  setToolTip("You can click right mouse button to change the settings.");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_);
  plot_->setBackground(kPanel);
  plot_->axisRect()->setBackground(kBack);
  plot_->plotLayout()->insertRow(0);
  title_ = new QCPTextElement(plot_, "", QFont(font().family(), font().pointSize(), QFont::Bold));
  title_->setTextColor(QColor(0, 0, 128));
  plot_->plotLayout()->addElement(0, 0, title_);
  plot_->xAxis->grid()->setVisible(false);
  // The right axis mirrors the left one.
  plot_->yAxis2->setVisible(true);
  // Only a saved scan is named in the legend; it draws above the chart's own bars (and above
  // the other chart's on a combined one).
  plot_->setAutoAddPlottableToLegend(false);
  plot_->addLayer(kSavedLayer, plot_->layer("main"), QCustomPlot::limAbove);
  plot_->legend->setBrush(QColor(255, 255, 255, 220));
  plot_->legend->setBorderPen(QPen(QColor(160, 160, 160)));
  plot_->legend->setFont(font());
  plot_->legend->setVisible(false);
  connect(plot_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), plot_->yAxis2,
          qOverload<const QCPRange&>(&QCPAxis::setRange));
  if (kind == Kind::kBars) {
    bars_ = new ColumnBars(plot_->xAxis, plot_->yAxis);
  } else {
    line_ = plot_->addGraph();
    line_->setPen(QPen(QColor(255, 0, 0), 1.5));
  }
  replot_.setSingleShot(true);
  replot_.setInterval(kReplotMs);
  connect(&replot_, &QTimer::timeout, this, &ChartView::ReplotNow);
  setMinimumSize(fontMetrics().averageCharWidth() * 20, fontMetrics().height() * 6);
  // The plot covers the whole chart, so a right click, the Menu key or Shift+F10 reaches it
  // rather than this widget: it asks for this chart's menu at the same point.
  plot_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(plot_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Q_EMIT customContextMenuRequested(plot_->mapTo(this, at)); });
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(plot_);
  plot_->setFocusPolicy(Qt::StrongFocus);
  plot_->installEventFilter(this);
}

bool ChartView::eventFilter(QObject* watched, QEvent* event) {
  // Shift+F10 is the keyboard's other way to a menu; Qt turns only the Menu key into one.
  if (watched == plot_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
      Q_EMIT customContextMenuRequested(rect().center());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

ChartView::~ChartView() = default;

void ChartView::SetTitle(const QString& title) {
  title_->setText(title);
  Changed();
}

QString ChartView::Title() const {
  return title_->text();
}

void ChartView::SetBars(std::vector<Bar> bars) {
  if (bars_ == nullptr) return;
  bars_->SetBars(std::move(bars));
  Rescale();
}

void ChartView::AppendBars(const std::vector<Bar>& bars) {
  if (bars_ == nullptr || bars.empty()) return;
  bars_->Append(bars);
  Rescale();
}

void ChartView::SetBarSource(std::shared_ptr<const BarSource> source) {
  if (bars_ == nullptr) return;
  bars_->SetSource(std::move(source));
  Rescale();
}

void ChartView::SourceGrew() {
  if (bars_ == nullptr) return;
  bars_->SourceGrew();
  Rescale();
}

const BarList& ChartView::Bars() const {
  static const BarList kNone;
  return bars_ != nullptr ? bars_->Bars() : kNone;
}

void ChartView::SetData(const std::vector<double>& keys, const std::vector<double>& values) {
  if (line_ == nullptr) return;
  line_->setData(QVector<double>(keys.begin(), keys.end()),
                 QVector<double>(values.begin(), values.end()), true);
  Rescale();
}

void ChartView::Append(const std::vector<double>& keys, const std::vector<double>& values) {
  if (line_ == nullptr || keys.empty()) return;
  line_->addData(QVector<double>(keys.begin(), keys.end()),
                 QVector<double>(values.begin(), values.end()), true);
  Rescale();
}

void ChartView::Clear() {
  if (bars_ != nullptr) SetBars({});
  if (line_ != nullptr) SetData({}, {});
}

void ChartView::Rescale() {
  // Combined with a chart that reads a running test: its new bars show here too.
  if (overlay_ != nullptr) overlay_->SourceGrew();
  bool found = false;
  QCPRange keys = bars_ != nullptr ? bars_->getKeyRange(found) : line_->getKeyRange(found);
  double top = bars_ != nullptr ? bars_->Top() : MaxValue();
  // The axes cover the other chart's bars and a saved scan as well.
  for (const ColumnBars* more : {overlay_, saved_}) {
    if (more == nullptr) continue;
    bool has = false;
    const QCPRange other = more->getKeyRange(has);
    if (has)
      keys = found ? QCPRange(std::min(keys.lower, other.lower), std::max(keys.upper, other.upper))
                   : other;
    found = found || has;
    top = std::max(top, more->Top());
  }
  if (found && bottomMax_ <= 0)
    plot_->xAxis->setRange(keys.lower, std::max(keys.upper, keys.lower + 1));
  if (leftMax_ <= 0) {
    const double lower = logarithmic_ ? 0.5 : 0.0;
    plot_->yAxis->setRange(lower, std::max(logarithmic_ ? 10.0 : 1.0, top * 1.1));
  }
  Changed();
}

void ChartView::Changed() {
  if (!replot_.isActive()) replot_.start();
}

void ChartView::ReplotNow() {
  replot_.stop();
  QElapsedTimer took;
  took.start();
  plot_->replot();
  const qint64 ms = took.elapsed() * kReplotShare;
  replot_.setInterval(static_cast<int>(std::clamp<qint64>(ms, kReplotMs, kSlowestReplotMs)));
}

double ChartView::MaxValue() const {
  if (bars_ != nullptr) return bars_->MaxValue();
  bool found = false;
  const QCPRange range = line_->getValueRange(found);
  return found ? std::max(0.0, range.upper) : 0.0;
}

std::optional<double> ChartView::RemoveHighest() {
  if (bars_ == nullptr) return std::nullopt;
  const auto removed = bars_->RemoveHighest();
  if (removed) Rescale();
  return removed;
}

int ChartView::PointCount() const {
  return bars_ != nullptr ? static_cast<int>(bars_->Count()) : line_->data()->size();
}

void ChartView::SetPositionLabels(bool dvd) {
  plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new PositionTicker(dvd)));
  Changed();
}

void ChartView::SetAxisMaxima(double bottom, double left) {
  bottomMax_ = bottom;
  leftMax_ = left;
  if (bottom > 0) plot_->xAxis->setRange(0, bottom);
  if (left > 0) plot_->yAxis->setRange(logarithmic_ ? 0.5 : 0, left);
  Rescale();
}

void ChartView::SetLogarithmic(bool on) {
  logarithmic_ = on;
  for (QCPAxis* axis : {plot_->yAxis, plot_->yAxis2}) {
    axis->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (on) {
      axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    } else {
      axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
  }
  // A logarithmic axis starts above 0: bars of 0 stay at its foot.
  const double top = leftMax_ > 0 ? leftMax_ : plot_->yAxis->range().upper;
  plot_->yAxis->setRange(on ? 0.5 : 0.0, std::max(top, on ? 10.0 : 1.0));
  Rescale();
}

void ChartView::SetMarks(bool on) {
  if (bars_ != nullptr) bars_->SetMarks(on);
  if (overlay_ != nullptr) overlay_->SetMarks(on);
  Changed();
}

bool ChartView::Marks() const {
  return bars_ != nullptr && bars_->Marks();
}

void ChartView::SetAutoY(bool on) {
  if (on) {
    leftMax_ = 0;
  } else if (leftMax_ <= 0) {
    leftMax_ = plot_->yAxis->range().upper;
  }
  Rescale();
}

bool ChartView::SetYMax(double maximum) {
  if (!(maximum >= 1)) return false;
  leftMax_ = maximum;
  plot_->yAxis->setRange(logarithmic_ ? 0.5 : 0.0, maximum);
  Rescale();
  return true;
}

double ChartView::YMax() const {
  return plot_->yAxis->range().upper;
}

void ChartView::SetLimit(double value) {
  limitValue_ = value > 0 ? value : 0;
  if (limit_ == nullptr && limitValue_ > 0) {
    limit_ = new QCPItemStraightLine(plot_);
    limit_->setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    limit_->setClipToAxisRect(true);
  }
  if (limit_ != nullptr) {
    limit_->point1->setCoords(0, limitValue_);
    limit_->point2->setCoords(1, limitValue_);
    limit_->setVisible(limitValue_ > 0);
  }
  Changed();
}

void ChartView::ShowAlso(const ChartView* other) {
  if (bars_ == nullptr || other == nullptr || other->bars_ == nullptr) return;
  if (overlay_ == nullptr) {
    overlay_ = new ColumnBars(plot_->xAxis, plot_->yAxis);
    overlay_->SetMarks(Marks());
  }
  overlay_->ShowSame(*other->bars_);
  Rescale();
}

void ChartView::ShowSavedScan(const std::vector<Bar>& bars, const QString& name) {
  if (bars_ == nullptr) return;
  if (saved_ == nullptr) {
    saved_ = new ColumnBars(plot_->xAxis, plot_->yAxis);
    saved_->setLayer(kSavedLayer);
    saved_->SetOpacity(kSavedOpacity);
    // The legend tells the two apart: the chart's own bars first.
    bars_->setName("This scan");
    bars_->addToLegend();
    saved_->addToLegend();
  }
  saved_->setName(name);
  saved_->SetBars(bars);
  plot_->legend->setVisible(true);
  Rescale();
}

void ChartView::RemoveSavedScan() {
  if (saved_ == nullptr) return;
  plot_->removePlottable(saved_);
  saved_ = nullptr;
  bars_->removeFromLegend();
  plot_->legend->setVisible(false);
  Rescale();
}

const BarList& ChartView::SavedScanBars() const {
  static const BarList kNone;
  return saved_ != nullptr ? saved_->Bars() : kNone;
}

QString ChartView::SavedScanName() const {
  return saved_ != nullptr ? saved_->name() : QString();
}

void ChartView::ShowAlone() {
  if (overlay_ == nullptr) return;
  plot_->removePlottable(overlay_);
  overlay_ = nullptr;
  Rescale();
}

}  // namespace dorvex::ui
