#pragma once

#include <string>

#include "cli/console/progress_line.h"

namespace dorvex::cli {

// A test's status texts on standard error, each on a line of its own above the progress
// line. Empty texts are not shown.
class StatusOutput final {
 public:
  struct Rules {
    // Leave out "Done." and "Cancelled.": the command prints its own end on standard output.
    bool hideEndTexts = false;
    // Leave out a text that repeats the one shown last.
    bool hideRepeats = false;
    // Each text as a JSON line (--progress=json).
    bool json = false;
  };

  explicit StatusOutput(Rules rules) : rules_(rules) {}

  // From now on texts clear `line` before they are shown.
  void ShowAbove(ProgressLine& line) { line_ = &line; }

  void SetStatusText(const std::string& text);

 private:
  Rules rules_;
  ProgressLine* line_ = nullptr;
  std::string last_;
};

}  // namespace dorvex::cli
