#pragma once

#include <string>

namespace dorvex {

// How a test ended, for front ends that need more than the status texts (the command line's
// exit status).
enum class ScanEnd {
  kNotRun,     // no drive, or the thread has not finished
  kFailed,     // set-up failed, or the parameters were refused; `reason` says why
  kDone,       // "Done."
  kCancelled,  // "Cancelled."
};

struct ScanOutcome {
  ScanEnd end = ScanEnd::kNotRun;
  std::string reason;
};

}  // namespace dorvex
