// Whole test runs on virtual drives: `perf all` on a two-layer DVD+R, and the ADIP scan while
// writing a blank DVD+R. Reported: wall time (the benchmark's), the drive's virtual time, what
// the run produced, and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "drive/identify/disc_kind.h"
#include "engines/atip/atip_thread.h"
#include "engines/frame/reporter.h"
#include "engines/perf/perf_thread.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/disc_size.h"
#include "virtual/virtual_backend.h"

namespace {

using namespace dorvex;

// Builds an AtapiDevice over a single virtual drive described by `spec`. It returns null when
// drive 0 cannot be selected, and each caller turns that null into a skipped benchmark.
std::unique_ptr<AtapiDevice> VirtualDevice(const std::string& spec) {
  std::string error;
  Backends backends;
  backends.extra.push_back(vdrive::MakeVirtualBackend({spec}, 0.0, error));
  auto dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
  if (!dev->SelectDrive(0)) return nullptr;
  return dev;
}

// Peak resident size of the whole process since it started, so it also covers benchmarks that ran
// earlier in the same process. ru_maxrss is in kilobytes on Linux, so 262144 becomes 256.0 MB.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Converts the drive's virtual clock to seconds, e.g. 2,500,000,000 ns gives 2.5 s. Callers use
// only the difference between two readings.
double VirtualSeconds(AtapiDevice& dev) {
  return static_cast<double>(dev.GetClock().NowNanos()) / 1e9;
}

// Each iteration builds a fresh dual-layer drive, so no state carries over between runs. Setup and
// bookkeeping run with the timer paused, so the wall time covers only the test thread's Run.
void BM_PerfAllDualLayer(benchmark::State& state) {
  double virtualSeconds = 0.0;
  double points = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dev = VirtualDevice("dvd+r-dl");
    if (!dev) {
      state.SkipWithError("no virtual drive");
      return;
    }
    TestResults results;
    Reporter reporter;
    TestParams::Performance params;
    params.device = dev.get();
    params.testKind = PerfTestKind::kAll;
    // The end of the range comes from the detected disc size passed through PerfRangeEnd, then is
    // narrowed to int32_t.
    params.endLba = static_cast<int32_t>(PerfRangeEnd(DetectDiscSize(*dev, {})));
    params.results = &results;
    // Read after size detection, so the virtual time spent detecting the size is left out of
    // virtual_s.
    const double before = VirtualSeconds(*dev);
    state.ResumeTiming();

    // Nothing ever sets this flag, so the test always runs to its own end.
    const std::atomic<bool> stop{false};
    PerfThread thread(params, TestFrame(reporter, stop));
    thread.Run();

    state.PauseTiming();
    virtualSeconds += VirtualSeconds(*dev) - before;
    points += static_cast<double>(results.ratePoints.size());
    state.ResumeTiming();
  }
  // kAvgIterations divides by the iteration count; with Iterations(1) the counter is the single
  // run's value.
  state.counters["virtual_s"] =
      benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
  state.counters["rate_points"] = benchmark::Counter(points, benchmark::Counter::kAvgIterations);
  // A plain value, not averaged, because the peak is already a process-wide maximum.
  state.counters["peak_MB"] = PeakMegabytes();
}
// UseRealTime reports wall-clock time instead of the main thread's CPU time.
BENCHMARK(BM_PerfAllDualLayer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Same structure as the perf benchmark, but on a blank disc, with writeFirst set, and with the end
// taken from the raw size without PerfRangeEnd.
void BM_AdipWriteScanBlankDvdPlusR(benchmark::State& state) {
  double virtualSeconds = 0.0;
  double samples = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dev = VirtualDevice("dvd+r-blank");
    if (!dev) {
      state.SkipWithError("no virtual drive");
      return;
    }
    TestResults results;
    Reporter reporter;
    TestParams::Atip params;
    params.device = dev.get();
    params.writeFirst = true;
    params.endLba = static_cast<int32_t>(DetectDiscRawSize(*dev, {}));
    params.results = &results;
    const double before = VirtualSeconds(*dev);
    state.ResumeTiming();

    const std::atomic<bool> stop{false};
    AtipThread thread(params, TestFrame(reporter, stop));
    thread.Run();

    state.PauseTiming();
    virtualSeconds += VirtualSeconds(*dev) - before;
    samples += static_cast<double>(results.atipSamples.size());
    state.ResumeTiming();
  }
  state.counters["virtual_s"] =
      benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
  state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kAvgIterations);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_AdipWriteScanBlankDvdPlusR)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

// Provides main, which parses the benchmark flags and runs both registered benchmarks.
BENCHMARK_MAIN();
