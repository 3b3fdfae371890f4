#pragma once

#include "engines/bler/bler_run.h"
#include "engines/bler/bler_state.h"
#include "engines/frame/test_params.h"
#include "engines/frame/test_thread.h"

namespace dorvex {

// The error-rate test thread: CD C1/C2 or DVD PI/PIF, chosen from the disc and drive kinds.
class BlerThread final : public TestThread {
 public:
  BlerThread(const TestParams::ErrorRate& params, const TestFrame& frame);

  // Valid once Run has returned.
  const BlerState& State() const { return state_; }
  const ScanOutcome& Outcome() const { return outcome_; }
  // The parameters the scan ran with (the CD scans move a start that lies between sessions).
  const TestParams::ErrorRate& Params() const { return params_; }

  // Sums outside 1..32767 are refused: a DVD sample spans at least one ECC block.
  static bool SumValid(int64_t sum) { return sum >= 1 && sum <= 32767; }
  static constexpr const char* kSumRefused = "PI/PIF sum must be between 1 and 32767 !";

 protected:
  void Execute() override;
  void Failed(const std::string& reason) override;

 private:
  TestParams::ErrorRate params_;
  BlerState state_;
  ScanOutcome outcome_;
};

}  // namespace dorvex
