// Redrawing a chart that holds the bars of a whole dual-layer DVD (300,000 bars, offscreen).
// Each pixel column draws only its tallest bar, so the cost follows the chart's width
// (goal: under 10 ms a replot).
#include <benchmark/benchmark.h>

#include "chart_bench_support.h"
#include "ui/charts/chart_view.h"

namespace {

void BM_Replot300kBars(benchmark::State& state) {
  dorvex::ui::ChartView chart("chBench", dorvex::ui::ChartView::Kind::kBars);
  chart.resize(900, 300);
  chart.SetBars(dorvex::bench::WholeDiscBars(7919));
  for (auto _ : state) chart.ReplotNow();
}
BENCHMARK(BM_Replot300kBars)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dorvex::bench::RunOffscreenBenchmarks(argc, argv);
}
