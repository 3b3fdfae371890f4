/*
 * Runs the performance tests on the worker thread. Execute detects the disc kind and builds a
 * PerfRun over params_ and state_. It refuses an unknown kind or a bad range with a status text,
 * and warms the drive up before a read test. RunKind then clears the figures, shows the emptied
 * displays of the parts that will run, and calls the routines in the order of the kind. The
 * outcomes are copied from the run once the routines return.
 */
#include "engines/perf/perf_thread.h"

#include "drive/identify/disc_kind.h"
#include "engines/perf/routines.h"

namespace dorvex {

PerfThread::PerfThread(const TestParams::Performance& params, const TestFrame& frame)
    : TestThread(frame), params_(params) {}

// Only the seven listed kinds are accepted; any other value, such as one cast from an out-of-range
// integer, is refused by Execute before the drive is asked anything.
bool PerfThread::KindValid(PerfTestKind kind) {
  switch (kind) {
    case PerfTestKind::kAll:
    case PerfTestKind::kOneThird:
    case PerfTestKind::kRandom:
    case PerfTestKind::kFullStroke:
    case PerfTestKind::kLayerJump:
    case PerfTestKind::kTransferRate:
    case PerfTestKind::kAllSeeks:
      return true;
    default:
      return false;
  }
}

void PerfThread::Execute() {
  // With no device nothing runs and no refusal is recorded, so Outcomes and Refusal both stay
  // empty.
  if (params_.device == nullptr) return;
  AtapiDevice& dev = *params_.device;
  // The kind must be known before the PerfRun is built, because the run takes its DVD flag from
  // it; ClearAll in RunKind keeps this kind.
  state_.discKind = DetectDiscKind(dev);
  PerfRun run(dev, params_, state_, Frame(), IsDvdKind(state_.discKind));
  if (!KindValid(params_.testKind)) {
    refusal_ = "Unknown performance test !";
  } else if (params_.endLba <= params_.startLba || params_.startLba < 0) {
    refusal_ = "Test range error !";
  }
  // Either refusal is shown as the status and no part runs; the range check refuses a negative
  // start and any end not strictly above the start, e.g. start 0 and end 0.
  if (!refusal_.empty()) {
    run.Status(refusal_);
    return;
  }
  // Only a read test gets the warm-up reads from LBA 0 first.
  if (!params_.writeTest) {
    run.Status("Startup drive ...");
    PerfWarmUp(run);
  }
  run.Status("Testing ...");
  RunKind(run);
  // outcomes_ is filled only here, after every routine has returned.
  outcomes_ = run.Outcomes();
}

void PerfThread::Failed(const std::string& reason) {
  refusal_ = reason;
}

void PerfThread::RunKind(PerfRun& run) {
  // Resets every figure except discKind, which Execute set just before.
  state_.ClearAll();
  run.Reports().ShowPerfProgress();
  const PerfTestKind kind = params_.testKind;
  // kAll covers the transfer rate and also counts as all seeks for the displays below.
  const bool rate = kind == PerfTestKind::kAll || kind == PerfTestKind::kTransferRate;
  const bool allSeeks = kind == PerfTestKind::kAll || kind == PerfTestKind::kAllSeeks;
  // The cleared results appear in the displays of the parts that run.
  if (rate) {
    run.Reports().ShowStartRate();
    run.Reports().ShowEndRate();
  }
  if (allSeeks || kind == PerfTestKind::kFullStroke) run.Reports().ShowFullStroke();
  if (allSeeks || kind == PerfTestKind::kOneThird) run.Reports().ShowOneThirdStroke();
  if (allSeeks || kind == PerfTestKind::kRandom) run.Reports().ShowRandomSeek();
  if (allSeeks || kind == PerfTestKind::kLayerJump) run.Reports().ShowLayerSeek();

  switch (kind) {
    case PerfTestKind::kAll:
      RunTransferRate(run);
      // In kAll the drive is warmed up a second time between the transfer-rate test and the seeks;
      // kAll runs no layer-to-layer seek, kAllSeeks does.
      PerfWarmUp(run);
      RunFullStroke(run);
      RunOneThirdStroke(run);
      RunRandomSeek(run, random_);
      break;
    case PerfTestKind::kOneThird:
      RunOneThirdStroke(run);
      break;
    case PerfTestKind::kRandom:
      RunRandomSeek(run, random_);
      break;
    case PerfTestKind::kFullStroke:
      RunFullStroke(run);
      break;
    case PerfTestKind::kLayerJump:
      RunLayerJumpSeek(run, random_);
      break;
    case PerfTestKind::kTransferRate:
      RunTransferRate(run);
      break;
    case PerfTestKind::kAllSeeks:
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
