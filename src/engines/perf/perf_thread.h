#pragma once

#include <random>
#include <vector>

#include "engines/frame/test_thread.h"
#include "engines/perf/perf_params.h"
#include "engines/perf/perf_run.h"
#include "engines/perf/perf_state.h"

namespace dorvex {

// The performance test thread: transfer rate and seek times, the parts chosen by testKind.
class PerfThread final : public TestThread {
 public:
  PerfThread(const TestParams::Performance& params, const TestFrame& frame);

  // Valid once Run has returned.
  const PerfState& State() const { return state_; }
  // How each part that ran ended, in order; empty when nothing ran (no drive, an unknown
  // kind, a refused range).
  const std::vector<PerfPartOutcome>& Outcomes() const { return outcomes_; }
  // Why nothing ran, when that was refused with a message.
  const std::string& Refusal() const { return refusal_; }
  const TestParams::Performance& Params() const { return params_; }

  static bool KindValid(PerfTestKind kind);

 protected:
  void Execute() override;
  void Failed(const std::string& reason) override;

 private:
  void RunKind(PerfRun& run);

  TestParams::Performance params_;
  PerfState state_;
  std::vector<PerfPartOutcome> outcomes_;
  std::string refusal_;
  // The one generator of random seek targets.
  std::mt19937 random_;
};

}  // namespace dorvex
