// The report image of a whole dual-layer DVD scan (two charts of 300,000 bars each, as the
// window lays them out at 900 x 300 pixels, under a header of nine lines): composed in memory,
// encoded as PNG, and the whole save with the file written and synced (goal: under 100 ms).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "chart_bench_support.h"
#include "engines/results/result_files.h"
#include "ui/charts/chart_view.h"
#include "ui/main/results/report_image.h"

namespace {

using dorvex::ui::ChartView;

std::unique_ptr<ChartView> WholeDiscChart(const char* name, int seed) {
  auto chart = std::make_unique<ChartView>(name, ChartView::Kind::kBars);
  chart->resize(900, 300);
  chart->SetBars(dorvex::bench::WholeDiscBars(seed));
  chart->SetTitle(name);
  chart->ReplotNow();
  return chart;
}

struct Report {
  std::unique_ptr<ChartView> pi = WholeDiscChart("PI", 7919);
  std::unique_ptr<ChartView> pif = WholeDiscChart("PIF", 104729);
  dorvex::ui::ReportContent content;
  Report() {
    content.caption = "Dorvex v0.1.0 - Designed by Ardo";
    content.date = "14/12/2026 02:00:00 UTC";
    for (const char* line : {"Model : 9-0-0-0 vd0 VIRTUAL DVDRW VW-1693S   VS0A",
                             "Disc : DVD+R DL , MKM-001 [Mitsubishi]", "Speed : Max",
                             "ECC blocks sum (PI/PIF) : 8/1", "Scanned range : 0 - 3FFFFF",
                             "Sampling count : 1", "PI Max= 279 , Average= 12.30 , Total= 3690000",
                             "PIF Max= 4 , Average= 0.20 , Total= 60000", "Verdict: pass"}) {
      content.lines.push_back(line);
    }
    content.charts = {{pi->Plot(), pi->size()}, {pif->Plot(), pif->size()}};
  }
};

void BM_ComposeReport(benchmark::State& state) {
  Report report;
  for (auto _ : state) benchmark::DoNotOptimize(dorvex::ui::ComposeReport(report.content));
}
BENCHMARK(BM_ComposeReport)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  Report report;
  const QImage image = dorvex::ui::ComposeReport(report.content);
  QString error;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dorvex::ui::EncodeReport(image, dorvex::ui::SaveType::kPng, error));
  }
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

// What "Save test result" does for a PNG: compose, encode, write beside and rename.
void BM_SaveReportPng(benchmark::State& state) {
  Report report;
  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath("report.png").toStdString();
  QString error;
  for (auto _ : state) {
    const auto bytes = dorvex::ui::EncodeReport(dorvex::ui::ComposeReport(report.content),
                                                dorvex::ui::SaveType::kPng, error);
    if (!bytes || !dorvex::WriteFileAtomically(file, bytes->toStdString()).ok) {
      state.SkipWithError("the report was not written");
      break;
    }
  }
}
BENCHMARK(BM_SaveReportPng)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dorvex::bench::RunOffscreenBenchmarks(argc, argv);
}
