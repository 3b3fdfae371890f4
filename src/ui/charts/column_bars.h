#pragma once

#include <qcustomplot.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/charts/bar.h"

namespace dorvex::ui {

// Bars read where they are kept (a running test's samples) instead of copied: a whole disc of
// them costs nothing to add. Entries below Size() never change; Size() only grows.
class BarSource {
 public:
  virtual ~BarSource() = default;
  virtual size_t Size() const = 0;
  virtual Bar At(size_t i) const = 0;
};

// Bars by the hundred thousand (a whole dual-layer DVD): each pixel column draws only the tallest
// bar that falls into it, in that bar's colour, so a replot costs one pass over the bars and the
// width of the chart, never an object per bar. Keys must ascend.
class ColumnBars : public QCPAbstractPlottable {
 public:
  ColumnBars(QCPAxis* keyAxis, QCPAxis* valueAxis);

  void SetBars(const std::vector<Bar>& bars);
  void Append(const std::vector<Bar>& bars);
  // Shows the bars of `source` as far as it has grown; SourceGrew takes in what came since.
  void SetSource(std::shared_ptr<const BarSource> source);
  void SourceGrew();
  // The same bars as `other` (its source, when it reads one).
  void ShowSame(const ColumnBars& other);
  // The bars as a list (read from the source the first time, which is then let go).
  const BarList& Bars() const;
  size_t Count() const { return source_ ? sourceCount_ : bars_.size(); }
  // Removes the first of the tallest measured bars (never a marker) and returns its height;
  // nothing without measured bars.
  std::optional<double> RemoveHighest();
  // The tallest measured bar, 0 without one.
  double MaxValue() const { return measuredTop_; }
  // The tallest bar, markers included, 0 without one.
  double Top() const { return top_; }
  void SetMarks(bool on) { marks_ = on; }
  bool Marks() const { return marks_; }
  // 255 opaque; below it the bars beneath show through (a saved scan over the chart's own),
  // and each column gets an opaque top so the profile stays plain over other bars.
  void SetOpacity(int alpha) { alpha_ = alpha; }

  double selectTest(const QPointF& pos, bool onlySelectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  // Either a list of bars or a source (with the entries of it taken so far).
  mutable BarList bars_;
  mutable std::shared_ptr<const BarSource> source_;
  size_t sourceCount_ = 0;
  // Kept as bars come, so a chart growing during a test never rescans them all.
  double top_ = 0, measuredTop_ = 0;
  // Each run of kRun bars in a row keeps its tallest bar (the first of equals) and its keys: a
  // run that falls into one pixel column is drawn from this alone, so a replot of a whole disc
  // reads a few thousand entries, not every bar.
  struct Run {
    Bar tallest;
    double firstKey = 0, lastKey = 0;
  };
  static constexpr size_t kRun = 64;
  std::vector<Run> runs_;
  bool marks_ = false;
  int alpha_ = 255;

  Bar At(size_t i) const { return source_ ? source_->At(i) : bars_[i]; }
  QColor ColourOf(QRgb colour) const;
  template <class PixelOf>
  void DrawTops(QCPPainter* painter, const std::vector<Bar>& tallest,
                const std::vector<bool>& taken, int left, PixelOf pixelOf) const;
  double Spacing() const;
  void TakeHeights(size_t from);
  void ForgetHeights();
  void TakeList() const;
};

}  // namespace dorvex::ui
