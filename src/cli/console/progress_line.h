#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engines/frame/figures.h"

namespace dorvex::cli {

// The live figures of a running test on standard error. On a terminal one line rewritten in
// place (at most ten times a second); elsewhere, when asked for, a line for every whole per
// cent, so a log keeps a readable trace. As JSON lines (--progress=json), a line each time the
// progress display changes.
class ProgressLine {
 public:
  enum class OffTerminal { kEveryPercent, kNothing };
  using LineText = std::function<std::string(const Figures&)>;

  // Nothing is drawn before a report has set the progress. `line` builds the text from the
  // figures.
  ProgressLine(LineText line, OffTerminal off, bool json = false);

  // Draws the line again after a report.
  void Update(const Figures& figures);
  // Draws the line again with the last figures (after a status text took its place).
  void Redraw() { Update(last_); }
  // Removes the line from the terminal, so a text can take its place.
  void Clear();
  // Draws the line a last time and ends it, so it stays above what follows.
  void Finish();

 private:
  LineText line_;
  bool everyPercent_;
  bool json_;
  std::string lastProgress_;  // JSON lines: the progress text of the last line
  bool terminal_;
  bool shown_ = false;
  int lastPercent_ = -1;
  Figures last_;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace dorvex::cli
