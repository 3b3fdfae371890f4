#pragma once

#include <atomic>
#include <string>

#include "engines/frame/reporter.h"

namespace dorvex {

// The one frame a test runs in: the reporter its worker tells what the user sees, and the
// test's one stop flag. The session owns both and hands the frame down; the waits before the
// test, the routine and the drive waits inside it poll the same flag, so a stop reaches every
// layer at once and nothing has to pass it on.
class TestFrame {
 public:
  TestFrame(Reporter& reporter, const std::atomic<bool>& stop) : reporter_(reporter), stop_(stop) {}

  Reporter& GetReporter() const { return reporter_; }
  const std::atomic<bool>& StopFlag() const { return stop_; }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  // Puts a text into panel 0 of the status bar.
  void Status(const std::string& text, StatusKind kind = StatusKind::kText) const {
    reporter_.Status(text, kind);
  }

 private:
  Reporter& reporter_;
  const std::atomic<bool>& stop_;
};

}  // namespace dorvex
