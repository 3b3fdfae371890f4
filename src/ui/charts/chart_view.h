#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ui/charts/bar.h"

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QCPTextElement;

namespace dorvex::ui {

class BarSource;
class ColumnBars;

// A titled chart of one series over positions: bars in their own colours (the error charts) or a
// line (the transfer rate). Both value axes show the same scale. Redraws are gathered: however
// often points arrive, the chart is drawn at most a few dozen times a second.
class ChartView : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { kBars, kLine };
  ChartView(const QString& name, Kind kind, QWidget* parent = nullptr);
  ~ChartView() override;

  void SetTitle(const QString& title);
  QString Title() const;
  // Bar charts.
  void SetBars(std::vector<Bar> bars);
  void AppendBars(const std::vector<Bar>& bars);
  // Bars read from a running test's samples; SourceGrew shows what came since.
  void SetBarSource(std::shared_ptr<const BarSource> source);
  void SourceGrew();
  const BarList& Bars() const;
  // Line charts.
  void SetData(const std::vector<double>& keys, const std::vector<double>& values);
  void Append(const std::vector<double>& keys, const std::vector<double>& values);
  void Clear();
  // The largest measured value (markers of unreadable positions left out), 0 without points.
  double MaxValue() const;
  // Deletes the first of the highest measured bars and gives its value; markers of unreadable
  // positions stay. Nothing on an empty chart.
  std::optional<double> RemoveHighest();
  int PointCount() const;
  // Bottom axis labels: CD times or DVD addresses, as the saved files write them.
  void SetPositionLabels(bool dvd);
  // Fixed axis ends (0 leaves the axis automatic).
  void SetAxisMaxima(double bottom, double left);

  // The menu's choices.
  void SetLogarithmic(bool on);
  bool Logarithmic() const { return logarithmic_; }
  void SetMarks(bool on);
  bool Marks() const;
  // Automatic Y maximum, or the fixed one of SetYMax.
  void SetAutoY(bool on);
  bool AutoY() const { return leftMax_ <= 0; }
  // A fixed Y maximum; below 1 it is refused (false) and nothing changes.
  bool SetYMax(double maximum);
  double YMax() const;

  // A standard's limit as a dashed line across the chart (0: none).
  void SetLimit(double value);
  double Limit() const { return limitValue_; }

  // Combined charts: this chart shows `other`'s bars as well (over its own), or alone again.
  void ShowAlso(const ChartView* other);
  void ShowAlone();
  bool ShowsOther() const { return overlay_ != nullptr; }

  // A saved scan drawn over the chart's own bars, translucent so they show through, and named
  // in a legend; replaced by the next one. Its keys are positions like the chart's own: the
  // axis covers both.
  void ShowSavedScan(const std::vector<Bar>& bars, const QString& name);
  void RemoveSavedScan();
  bool ShowsSavedScan() const { return saved_ != nullptr; }
  const BarList& SavedScanBars() const;
  QString SavedScanName() const;

  // Draws now (the gathered redraws otherwise wait for their timer).
  void ReplotNow();
  QCustomPlot* Plot() const { return plot_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCustomPlot* plot_;
  QCPTextElement* title_;
  ColumnBars* bars_ = nullptr;
  ColumnBars* overlay_ = nullptr;
  ColumnBars* saved_ = nullptr;
  QCPGraph* line_ = nullptr;
  QCPItemStraightLine* limit_ = nullptr;
  double limitValue_ = 0;
  QTimer replot_;
  double bottomMax_ = 0, leftMax_ = 0;
  bool logarithmic_ = false;
  void Rescale();
  void Changed();
};

}  // namespace dorvex::ui
