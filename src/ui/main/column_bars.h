#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

#include "ui/main/bar.h"

namespace dorvex::ui {

// Bars by the hundred thousand (a whole dual-layer DVD): each pixel column draws only the tallest
// bar that falls into it, in that bar's colour, so a replot costs the width of the chart, not
// the number of bars. Keys must ascend.
class ColumnBars : public QCPAbstractPlottable {
 public:
  ColumnBars(QCPAxis* keyAxis, QCPAxis* valueAxis);

  void SetBars(std::vector<Bar> bars);
  void Append(const std::vector<Bar>& bars);
  const std::vector<Bar>& Bars() const { return bars_; }
  // Removes the first of the tallest measured bars (never a marker) and returns its height;
  // nothing without measured bars.
  std::optional<double> RemoveHighest();
  // The tallest measured bar, 0 without one.
  double MaxValue() const;
  void SetMarks(bool on) { marks_ = on; }
  bool Marks() const { return marks_; }

  double selectTest(const QPointF& pos, bool onlySelectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  std::vector<Bar> bars_;
  bool marks_ = false;
  double Spacing() const;
};

}  // namespace dorvex::ui
