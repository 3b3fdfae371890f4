#include "engines/perf/perf_thread.h"

#include <exception>

#include "drive/identify/disc_kind.h"
#include "engines/perf/routines.h"

namespace dorvex {

PerfThread::PerfThread(const TestParams::Performance& params, Dispatcher& dispatcher)
    : TestThread(dispatcher, params.statusBar), params_(params) {}

PerfThread::~PerfThread() {
  Wait();
}

bool PerfThread::KindValid(int32_t kind) {
  switch (kind) {
    case perf::kAll:
    case perf::kOneThird:
    case perf::kRandom:
    case perf::kFullStroke:
    case perf::kLayerJump:
    case perf::kTransferRate:
    case perf::kAllSeeks:
      return true;
    default:
      return false;
  }
}

void PerfThread::Execute() {
  if (params_.device == nullptr) return;
  AtapiDevice& dev = *params_.device;
  try {
    state_.discKind = DetectDiscKind(dev);
    PerfRun run(dev, params_, state_, GetDispatcher(), StopFlag(), IsDvdKind(state_.discKind));
    if (!KindValid(params_.testKind)) {
      refusal_ = "Unknown performance test !";
    } else if (params_.endLba <= params_.startLba || params_.startLba < 0) {
      refusal_ = "Test range error !";
    }
    if (!refusal_.empty()) {
      run.Status(refusal_);
      return;
    }
    if (!params_.writeTest) {
      run.Status("Startup drive ...");
      PerfWarmUp(run);
    }
    run.Status("Testing ...");
    RunKind(run);
    outcomes_ = run.Outcomes();
  } catch (const std::exception& e) {
    refusal_ = e.what();
  }
}

void PerfThread::RunKind(PerfRun& run) {
  state_.ClearAll();
  run.ShowPerfProgress();
  const int32_t kind = params_.testKind;
  const bool rate = kind == perf::kAll || kind == perf::kTransferRate;
  const bool allSeeks = kind == perf::kAll || kind == perf::kAllSeeks;
  // The cleared results appear in the displays of the parts that run.
  if (rate) {
    run.ShowStartRate();
    run.ShowEndRate();
  }
  if (allSeeks || kind == perf::kFullStroke) run.ShowFullStroke();
  if (allSeeks || kind == perf::kOneThird) run.ShowOneThirdStroke();
  if (allSeeks || kind == perf::kRandom) run.ShowRandomSeek();
  if (allSeeks || kind == perf::kLayerJump) run.ShowLayerSeek();

  switch (kind) {
    case perf::kAll:
      RunTransferRate(run);
      PerfWarmUp(run);
      RunFullStroke(run);
      RunOneThirdStroke(run);
      RunRandomSeek(run, random_);
      break;
    case perf::kOneThird:
      RunOneThirdStroke(run);
      break;
    case perf::kRandom:
      RunRandomSeek(run, random_);
      break;
    case perf::kFullStroke:
      RunFullStroke(run);
      break;
    case perf::kLayerJump:
      RunLayerJumpSeek(run, random_);
      break;
    case perf::kTransferRate:
      RunTransferRate(run);
      break;
    case perf::kAllSeeks:
      RunFullStroke(run);
      RunOneThirdStroke(run);
      RunRandomSeek(run, random_);
      RunLayerJumpSeek(run, random_);
      break;
    default:
      break;
  }
}

}  // namespace dorvex
