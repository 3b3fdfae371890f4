#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engines/frame/plain_targets.h"

namespace dorvex::cli {

// The live figures of a running test on standard error. On a terminal one line rewritten in
// place (at most ten times a second); elsewhere, when asked for, a line for every whole per
// cent, so a log keeps a readable trace.
class ProgressLine {
 public:
  enum class OffTerminal { kEveryPercent, kNothing };

  // `progress` holds the per cent; nothing is drawn before a report has set it. `line` builds
  // the text from the fields.
  ProgressLine(const TextField& progress, std::function<std::string()> line, OffTerminal off);

  // Draws the line again after a report.
  void Update();
  // Removes the line from the terminal, so a text can take its place.
  void Clear();
  // Draws the line a last time and ends it, so it stays above what follows.
  void Finish();

 private:
  const TextField& progress_;
  std::function<std::string()> line_;
  bool everyPercent_;
  bool terminal_;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace dorvex::cli
