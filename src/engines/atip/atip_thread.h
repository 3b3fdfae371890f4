#pragma once

#include "engines/atip/atip_params.h"
#include "engines/atip/atip_state.h"
#include "engines/frame/scan_outcome.h"
#include "engines/frame/test_thread.h"

namespace dorvex {

// The ATIP/ADIP test thread: the groove scan of a CD (ATIP) or DVD (ADIP), read along the
// blank groove or, with writeFirst, while the disc is written.
class AtipThread final : public TestThread {
 public:
  AtipThread(const TestParams::Atip& params, const TestFrame& frame);

  // Valid once Run has returned.
  const AtipState& State() const { return state_; }
  const ScanOutcome& Outcome() const { return outcome_; }
  const TestParams::Atip& Params() const { return params_; }

 protected:
  void Execute() override;
  // A failure thrown inside a routine ends the test without a status text.
  void Failed(const std::string& reason) override;

 private:
  TestParams::Atip params_;
  AtipState state_;
  ScanOutcome outcome_;
};

}  // namespace dorvex
