#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "engines/frame/scan_outcome.h"
#include "engines/frame/test_frame.h"
#include "engines/perf/formatting.h"
#include "engines/perf/perf_params.h"
#include "engines/perf/perf_reports.h"
#include "engines/perf/perf_state.h"

namespace dorvex {

// The parts a performance run is made of.
enum class PerfPart { kTransferRate, kFullStroke, kOneThird, kRandom, kLayerJump };

// How one part ended: kDone, kCancelled, kFailed (with the message shown), or kNotRun (the
// layer-to-layer test on a single-layer disc).
struct PerfPartOutcome {
  PerfPart part = PerfPart::kTransferRate;
  ScanEnd end = ScanEnd::kNotRun;
  std::string message;
};

// What a performance routine works with: the drive, its copy of the parameters, the running
// state, the test's frame (stop flag, status texts), the report calls, and the outcome of each
// part.
class PerfRun {
 public:
  PerfRun(AtapiDevice& dev, TestParams::Performance& params, PerfState& state,
          const TestFrame& frame, bool dvd)
      : dev_(dev),
        params_(params),
        state_(state),
        frame_(frame),
        dvd_(dvd),
        reports_(params, state, frame.GetReporter(), dvd) {}
  PerfRun(const PerfRun&) = delete;
  PerfRun& operator=(const PerfRun&) = delete;

  AtapiDevice& Dev() { return dev_; }
  TestParams::Performance& Params() { return params_; }
  PerfState& State() { return state_; }
  bool Dvd() const { return dvd_; }
  bool Stopped() const { return frame_.Stopped(); }
  const std::atomic<bool>& StopFlag() const { return frame_.StopFlag(); }
  StatusFunction StatusSink() {
    return [this](const std::string& text) { Status(text); };
  }

  void Status(const std::string& text) { frame_.Status(text); }

  // The ends of a part, each with its status text.
  void Done(PerfPart part);  // "Done."
  // The seek tests say "Cancelled", the transfer rate "Cancelled.".
  void Cancelled(PerfPart part, const char* text = "Cancelled");
  void Failed(PerfPart part, const std::string& message);  // the message is shown
  void FailedSilently(PerfPart part, const std::string& reason);
  void NotRun(PerfPart part);
  const std::vector<PerfPartOutcome>& Outcomes() const { return outcomes_; }

  // Progress in per cent of position / end of the range, kept within 0..100.
  void SetProgress(int64_t position);
  void SetProgressValue(double value);

  PerfReports& Reports() { return reports_; }

 private:
  void Record(PerfPart part, ScanEnd end, const std::string& message);

  AtapiDevice& dev_;
  TestParams::Performance& params_;
  PerfState& state_;
  TestFrame frame_;
  bool dvd_;
  PerfReports reports_;
  std::vector<PerfPartOutcome> outcomes_;
};

}  // namespace dorvex
