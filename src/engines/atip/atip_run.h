#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "engines/atip/atip_params.h"
#include "engines/atip/atip_reports.h"
#include "engines/atip/atip_state.h"
#include "engines/frame/scan_run.h"

namespace dorvex {

// What an ATIP/ADIP routine works with: the scan's drive, frame (stop flag, status texts), outcome
// and measuring mode, its own copy of the parameters, the running state and the report call.
class AtipRun final : public ScanRun {
 public:
  AtipRun(AtapiDevice& dev, TestParams::Atip& params, AtipState& state, const TestFrame& frame,
          bool dvd);

  TestParams::Atip& Params() { return params_; }
  AtipState& State() { return state_; }
  bool Dvd() const { return dvd_; }

  // The routine shows a message and ends (or closes the disc first and keeps the message as
  // its last text).
  void FailShown(const std::string& message);

  // Appends the sample (position, errors, continuous errors, units) to atipSamples and
  // reports it. The state's minute, second and frame
  // must already be those of the position (CD).
  void Emit(int64_t position, int32_t errors, int32_t continuous, int32_t units);

 private:
  TestParams::Atip& params_;
  AtipState& state_;
  bool dvd_;
  AtipReports reports_;
};

}  // namespace dorvex
