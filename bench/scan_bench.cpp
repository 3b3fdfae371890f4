// Whole-disc error-rate scans on the virtual drive, in virtual time: how long the program takes
// for a disc, per ECC block (DVD) and per drive command, and how much memory it holds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "engines/bler/bler_thread.h"
#include "engines/journal/journal_writer.h"
#include "engines/range/disc_size.h"
#include "virtual/virtual_backend.h"

namespace {

using namespace dorvex;

// Counts the commands that reach the drive.
class CountingChannel : public DeviceChannel {
 public:
  CountingChannel(std::unique_ptr<DeviceChannel> inner, std::atomic<uint64_t>& count)
      : inner_(std::move(inner)), count_(count) {}
  PassThroughResult Execute(const PassThroughRequest& request) override {
    count_.fetch_add(1, std::memory_order_relaxed);
    return inner_->Execute(request);
  }
  Clock& GetClock() override { return inner_->GetClock(); }

 private:
  std::unique_ptr<DeviceChannel> inner_;
  std::atomic<uint64_t>& count_;
};

class CountingBackend : public Backend {
 public:
  CountingBackend(std::unique_ptr<Backend> inner, std::atomic<uint64_t>& count)
      : inner_(std::move(inner)), count_(count) {}
  std::string Name() const override { return inner_->Name(); }
  bool Probe() override { return inner_->Probe(); }
  std::optional<LoadError> Load() override { return inner_->Load(); }
  std::vector<FoundDevice> Enumerate() override { return inner_->Enumerate(); }
  int CountCdromNodes() override { return inner_->CountCdromNodes(); }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override {
    auto channel = inner_->Open(device, sysError);
    if (!channel) return nullptr;
    return std::make_unique<CountingChannel>(std::move(channel), count_);
  }

 private:
  std::unique_ptr<Backend> inner_;
  std::atomic<uint64_t>& count_;
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

// One whole-disc scan per iteration, with the default sums (PI 8, PIF 1); with `journal`, its
// samples are journalled as a test session does it (the writer's thread counts in the CPU
// time).
void ScanWholeDisc(benchmark::State& state, const std::string& spec, bool journal = false) {
  uint64_t blocks = 0;
  uint64_t commands = 0;
  double cpu = 0.0;
  for (auto _ : state) {
    std::atomic<uint64_t> count{0};
    std::string error;
    Backends backends;
    auto virtualDrives = MakeVirtualBackend({spec}, 0.0, error);
    if (!virtualDrives) {
      state.SkipWithError(error.c_str());
      return;
    }
    backends.extra.push_back(std::make_unique<CountingBackend>(std::move(virtualDrives), count));
    AtapiDevice dev(TransportMode::Spti, std::move(backends));
    if (!dev.SelectDrive(0)) {
      state.SkipWithError("the virtual drive cannot be opened");
      return;
    }
    const uint32_t size = DetectDiscSize(dev, {});
    auto shared = std::make_shared<TestResults>();
    TestResults& results = *shared;
    TestParams::ErrorRate params;
    params.device = &dev;
    params.startLba = 0;
    params.endLba = static_cast<int32_t>(size);
    params.results = &results;
    Reporter reporter;

    count = 0;
    const double cpuBefore = ProcessCpuSeconds();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dorvex-bench-" + std::to_string(::getpid()));
    std::unique_ptr<JournalWriter> writer;
    if (journal)
      writer = std::make_unique<JournalWriter>(NewJournalFile(folder), JournalHeader{}, shared);
    const std::atomic<bool> stop{false};
    BlerThread thread(params, TestFrame(reporter, stop));
    thread.Run();
    if (writer) writer->Finish(JournalEnd::kDone);
    cpu += ProcessCpuSeconds() - cpuBefore;
    std::filesystem::remove_all(folder);
    if (thread.Outcome().end != ScanEnd::kDone) {
      state.SkipWithError(("the scan did not finish: " + thread.Outcome().reason).c_str());
      return;
    }
    blocks += results.samplingCount;
    commands += count.load();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ecc_blocks"] = static_cast<double>(blocks) / iterations;
  state.counters["commands"] = static_cast<double>(commands) / iterations;
  if (blocks > 0) state.counters["cpu_ns_per_ecc_block"] = cpu * 1e9 / static_cast<double>(blocks);
  if (commands > 0) {
    state.counters["cpu_ns_per_command"] = cpu * 1e9 / static_cast<double>(commands);
  }
  state.counters["cpu_ms"] = cpu * 1e3 / iterations;
  state.counters["peak_mb"] = PeakMegabytes();
}

// Goals on this machine: the DVD+R DL disc in under 2 s and 64 MB, under 1 us of the
// program's own time per drive command (the emulator's share included here).
void BM_ScanBlerDvdPlusRDl(benchmark::State& state) {
  ScanWholeDisc(state, "dvd+r-dl");
}
BENCHMARK(BM_ScanBlerDvdPlusRDl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same scan with its journal: goal, under 5 % more CPU time than the scan above.
void BM_ScanBlerDvdPlusRDlJournalled(benchmark::State& state) {
  ScanWholeDisc(state, "dvd+r-dl", true);
}
BENCHMARK(BM_ScanBlerDvdPlusRDlJournalled)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ScanBlerCdR(benchmark::State& state) {
  ScanWholeDisc(state, "cd-r");
}
BENCHMARK(BM_ScanBlerCdR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
