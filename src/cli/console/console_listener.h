#pragma once

#include <functional>
#include <string>

#include "cli/console/progress_line.h"
#include "cli/console/status_output.h"
#include "engines/frame/reporter.h"

namespace dorvex::cli {

// Follows a test on the console as it happens: status texts above the progress line, the line
// redrawn after every report. `onReport`, when given, runs first (the rate points of the
// performance tests are printed from it).
class ConsoleListener final : public TestListener {
 public:
  ConsoleListener(StatusOutput& status, ProgressLine& line,
                  std::function<void(const Figures&)> onReport = {})
      : status_(status), line_(line), onReport_(std::move(onReport)) {}

  void OnStatus(const std::string& text) override {
    status_.SetStatusText(text);
    line_.Redraw();
  }
  void OnFigures(const Figures& figures) override {
    if (onReport_) onReport_(figures);
    line_.Update(figures);
  }

 private:
  StatusOutput& status_;
  ProgressLine& line_;
  std::function<void(const Figures&)> onReport_;
};

}  // namespace dorvex::cli
