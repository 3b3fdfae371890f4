#pragma once

#include <set>
#include <string>

#include "cli/console/progress_line.h"
#include "engines/frame/reporter.h"

namespace dorvex::cli {

// A test's status texts on standard error, each on a line of its own above the progress
// line. Empty texts are not shown.
class StatusOutput final {
 public:
  struct Rules {
    // Leave out the texts of an end ("Done.", "Cancelled."): the command prints its own end on
    // standard output.
    bool hideEndTexts = false;
    // Leave out a text that repeats the one shown last.
    bool hideRepeats = false;
    // Leave out a text shown before: a scan that gives up shows its reason when it happens and
    // again as its end text.
    bool hideShownBefore = false;
    // Each text as a JSON line (--progress=json).
    bool json = false;
  };

  explicit StatusOutput(Rules rules) : rules_(rules) {}

  // From now on texts clear `line` before they are shown.
  void ShowAbove(ProgressLine& line) { line_ = &line; }

  void SetStatusText(const std::string& text, StatusKind kind = StatusKind::kText);
  // Whether `text` has been shown (a failure's reason need not be printed again at the end).
  bool Shown(const std::string& text) const { return shown_.contains(text); }

 private:
  Rules rules_;
  ProgressLine* line_ = nullptr;
  std::string last_;
  std::set<std::string> shown_;
};

}  // namespace dorvex::cli
