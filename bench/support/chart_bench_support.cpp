/*
 * Supplies the chart benchmarks' shared input, a whole disc's worth of bars, and the entry point
 * that runs them inside an offscreen Qt application.
 */
#include "chart_bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace dorvex::bench {

std::vector<ui::Bar> WholeDiscBars(int seed) {
  std::vector<ui::Bar> bars;
  bars.reserve(300000);
  for (int i = 0; i < 300000; ++i) {
    // Bar i sits at x = i * 16 with height (i * seed) % 280; every index divisible by 20011 (0,
    // 20011, 40022, ...) becomes a green marker of height 1.0 instead. With seed 7919 and i = 3,
    // the height is 23757 % 280 = 237.
    const bool marker = i % 20011 == 0;
    bars.push_back({double(i) * 16, marker ? 1.0 : double((i * seed) % 280),
                    marker ? qRgb(0, 128, 0) : qRgb(0, 0, 255), marker});
  }
  return bars;
}

int RunOffscreenBenchmarks(int argc, char** argv) {
  // Set before the QApplication is built, because the platform plugin is chosen when it is
  // constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application has to exist before any benchmark creates a ChartView widget.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Returns 0 whatever the benchmarks reported.
  return 0;
}

}  // namespace dorvex::bench
