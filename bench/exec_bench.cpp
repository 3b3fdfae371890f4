// The cost of one command through the executor: a scripted device that does nothing (the
// program's own overhead), and the virtual drive answering TEST UNIT READY.
#include <benchmark/benchmark.h>

#include <string>

#include "drive/atapi_device.h"
#include "virtual/virtual_backend.h"

namespace {

using namespace dorvex;

// Answers every request with a default-constructed result and transfers nothing, so the timed loop
// measures only AtapiDevice's own handling of each command.
class NullChannel : public DeviceChannel {
 public:
  PassThroughResult Execute(const PassThroughRequest&) override { return {}; }
  Clock& GetClock() override { return clock_; }

 private:
  VirtualClock clock_;
};

// Lists one device with a known bus address and opens a NullChannel for it, so SelectDrive(0) can
// succeed with no hardware present.
class NullBackend : public Backend {
 public:
  std::string Name() const override { return "NULL"; }
  bool Probe() override { return true; }
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice d;
    d.root = "nl0";
    d.addressKnown = true;
    d.address = BusAddress{0, 0, 0, 0};
    return {d};
  }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int&) override {
    return std::make_unique<NullChannel>();
  }
};

void BM_ExecCommandOverhead(benchmark::State& state) {
  Backends backends;
  backends.handleBased = std::make_unique<NullBackend>();
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  // The result is not checked here, unlike in the virtual-drive benchmark.
  dev.SelectDrive(0);
  // Only the first of the twelve bytes is set; the rest are zero-initialised.
  const uint8_t cdb[12] = {0x25};
  // DoNotOptimize keeps each result alive, so the call cannot be dropped from the loop.
  for (auto _ : state) benchmark::DoNotOptimize(dev.ExecCommand(cdb, TransferDirection::In, 8));
  // Turns the iteration count into commands per second in the report.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecCommandOverhead);

// The same loop against a virtual CD-R drive; the difference from the benchmark above is the
// emulator's share.
void BM_ExecCommandVirtualDrive(benchmark::State& state) {
  std::string error;
  Backends backends;
  backends.extra.push_back(vdrive::MakeVirtualBackend({"cd-r"}, 0.0, error));
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  if (!dev.SelectDrive(0)) {
    state.SkipWithError("no virtual drive");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(dev.TestUnitReady());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecCommandVirtualDrive);

}  // namespace

BENCHMARK_MAIN();
