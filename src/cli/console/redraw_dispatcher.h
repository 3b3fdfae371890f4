#pragma once

#include <functional>

#include "cli/console/progress_line.h"
#include "engines/frame/report_targets.h"

namespace dorvex::cli {

// Runs every report call inline on the test's thread, then redraws the progress line.
class RedrawDispatcher final : public Dispatcher {
 public:
  explicit RedrawDispatcher(ProgressLine& line) : line_(line) {}
  void RunOnUiThread(const std::function<void()>& call) override {
    call();
    line_.Update();
  }
  void Post(std::function<void()> call) override { call(); }

 private:
  ProgressLine& line_;
};

}  // namespace dorvex::cli
