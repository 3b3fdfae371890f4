// Redrawing a chart that holds the bars of a whole dual-layer DVD (300,000 bars, offscreen).
// Each pixel column draws only its tallest bar, so the cost follows the chart's width
// (goal: under 10 ms a replot).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/main/chart_view.h"

namespace {

void BM_Replot300kBars(benchmark::State& state) {
  dorvex::ui::ChartView chart("chBench", dorvex::ui::ChartView::Kind::kBars);
  chart.resize(900, 300);
  std::vector<dorvex::ui::Bar> bars;
  bars.reserve(300000);
  for (int i = 0; i < 300000; ++i) {
    const bool marker = i % 20011 == 0;
    bars.push_back({double(i) * 16, marker ? 1.0 : double((i * 7919) % 280),
                    marker ? qRgb(0, 128, 0) : qRgb(0, 0, 255), marker});
  }
  chart.SetBars(std::move(bars));
  for (auto _ : state) chart.ReplotNow();
}
BENCHMARK(BM_Replot300kBars)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
