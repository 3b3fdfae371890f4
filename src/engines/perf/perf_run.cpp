/*
 * Records how each part of a performance run ended, in call order, and turns positions into
 * progress. Each end also shows a status line, except FailedSilently and NotRun.
 */
#include "engines/perf/perf_run.h"

#include <algorithm>

namespace dorvex {

void PerfRun::Record(PerfPart part, ScanEnd end, const std::string& message) {
  outcomes_.push_back({part, end, message});
}

void PerfRun::Done(PerfPart part) {
  frame_.Status(kDoneText, StatusKind::kDone);
  Record(part, ScanEnd::kDone, kDoneText);
}

void PerfRun::Cancelled(PerfPart part, const char* text) {
  frame_.Status(text, StatusKind::kCancelled);
  Record(part, ScanEnd::kCancelled, text);
}

void PerfRun::Failed(PerfPart part, const std::string& message) {
  // Shown through Status with the plain kind, not a done or cancelled kind.
  Status(message);
  Record(part, ScanEnd::kFailed, message);
}

void PerfRun::FailedSilently(PerfPart part, const std::string& reason) {
  Record(part, ScanEnd::kFailed, reason);
}

void PerfRun::NotRun(PerfPart part) {
  Record(part, ScanEnd::kNotRun, "");
}

// An end of 0 or less gives 0 without dividing. Position 500 with end 1000 gives 50; a position
// past the end gives 100.
void PerfRun::SetProgress(int64_t position) {
  const int64_t end = params_.endLba;
  if (end <= 0) {
    state_.progress = 0.0f;
    return;
  }
  SetProgressValue(static_cast<double>(position) * 100.0 / static_cast<double>(end));
}

void PerfRun::SetProgressValue(double value) {
  state_.progress = static_cast<float>(std::clamp(value, 0.0, 100.0));
}

}  // namespace dorvex
