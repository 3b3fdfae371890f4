#pragma once

#include <qcustomplot.h>

namespace dorvex::ui {

// Bottom axis labels of a scan chart: the CD time ("04:27:50") or the DVD address in
// hexadecimal, looked up by the core so the chart and the saved files agree.
class PositionTicker : public QCPAxisTicker {
 public:
  explicit PositionTicker(bool dvd) : dvd_(dvd) {}

 protected:
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;

 private:
  bool dvd_;
};

}  // namespace dorvex::ui
