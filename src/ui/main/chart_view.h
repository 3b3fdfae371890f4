#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QCustomPlot;
class QCPBars;
class QCPGraph;
class QCPTextElement;

namespace dorvex::ui {

// A titled chart of one series (bars or a line) over positions. A plain view until the charts
// get their menus and axes: it shows what the lists hold.
class ChartView : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { kBars, kLine };
  ChartView(const QString& name, Kind kind, QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  QString Title() const;
  void SetData(const std::vector<double>& keys, const std::vector<double>& values);
  // Adds points after the last (real-time charts).
  void Append(const std::vector<double>& keys, const std::vector<double>& values);
  void Clear();
  // The largest value, 0 without points.
  double MaxValue() const;
  // Deletes the point with the largest value.
  void RemoveHighest();
  int PointCount() const;
  // Fixed axis ends (0 leaves the axis automatic).
  void SetAxisMaxima(double bottom, double left);

 private:
  QCustomPlot* plot_;
  QCPTextElement* title_;
  QCPBars* bars_ = nullptr;
  QCPGraph* line_ = nullptr;
  void Rescale();
  double bottomMax_ = 0, leftMax_ = 0;
};

}  // namespace dorvex::ui
