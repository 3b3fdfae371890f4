// A whole-disc DVD+R DL error-rate scan through the test session, at full virtual speed, with
// nobody reading and with a reader polling figures, events and new samples 30 times a second
// (as the window does), in one run: the reader must cost the scan nothing.
// Goal: wall time with the reader / without <= 1.05, for sums 1/1 and 8/1. The worker has no
// point at which it could wait for the reader: figures are published with a sequence counter,
// events with one atomic exchange, samples by a release store of their count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "engines/session/test_session.h"
#include "virtual/virtual_backend.h"

namespace {

using namespace dorvex;
using Clock = std::chrono::steady_clock;

struct RunResult {
  double seconds = 0.0;
  uint64_t polls = 0;
  uint64_t reports = 0;
};

// One whole-disc scan; with `reader` a second thread follows it at 30 Hz.
RunResult ScanOnce(int64_t piSum, int64_t pifSum, bool reader) {
  std::string error;
  Backends backends;
  backends.extra.push_back(MakeVirtualBackend({"dvd+r-dl"}, 0.0, error));
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  if (!dev.SelectDrive(0)) return {};
  TestRequest request;
  request.kind = TestKind::kErrorRate;
  request.range = ScanRange{0, 4000000, "0", "3D0900"};
  request.piSum = piSum;
  request.pifSum = pifSum;
  TestSession session(dev);

  RunResult result;
  const auto start = Clock::now();
  session.Start(request);
  if (reader) {
    size_t seen = 0;
    // Every 33 ms, or at once when the scan has ended.
    while (!session.WaitFor(std::chrono::milliseconds(33))) {
      session.TakeEvents();
      const Figures figures = session.CurrentFigures();
      benchmark::DoNotOptimize(figures);
      const auto results = session.Results();
      const SampleStore<ScanSample>& pi =
          pifSum == piSum ? results->dvdSamples : results->piSamples;
      int64_t sum = 0;
      const size_t n = pi.size();
      for (; seen < n; ++seen) sum += pi[seen].count1;
      benchmark::DoNotOptimize(sum);
      ++result.polls;
    }
  }
  session.Wait();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

void BM_SessionScanWithAndWithoutReader(benchmark::State& state) {
  const int64_t piSum = state.range(0);
  const int64_t pifSum = state.range(1);
  double alone = 0.0;
  double followed = 0.0;
  uint64_t polls = 0;
  for (auto _ : state) {
    // Alternate, so a slow patch of the machine does not fall on one variant only.
    alone += ScanOnce(piSum, pifSum, false).seconds;
    const RunResult r = ScanOnce(piSum, pifSum, true);
    followed += r.seconds;
    polls += r.polls;
    alone += ScanOnce(piSum, pifSum, false).seconds;
    followed += ScanOnce(piSum, pifSum, true).seconds;
  }
  const double n = static_cast<double>(state.iterations()) * 2.0;
  state.counters["alone_s"] = alone / n;
  state.counters["with_reader_s"] = followed / n;
  state.counters["ratio"] = alone > 0.0 ? followed / alone : 0.0;
  state.counters["reader_polls"] = static_cast<double>(polls) / (n / 2.0);
}
BENCHMARK(BM_SessionScanWithAndWithoutReader)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
