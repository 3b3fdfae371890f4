/*
 * Prints a status text on standard error once it passes the rules' filters, clearing the progress
 * line first. Only texts actually shown update last_ and shown_, so a hidden text never hides a
 * later one.
 */
#include "cli/console/status_output.h"

#include <iostream>

#include "cli/json/progress_json.h"

namespace dorvex::cli {

void StatusOutput::SetStatusText(const std::string& text, StatusKind kind) {
  if (text.empty()) return;
  if (rules_.hideEndTexts && kind != StatusKind::kText) return;
  if (rules_.hideRepeats && text == last_) return;
  if (rules_.hideShownBefore && Shown(text)) return;
  last_ = text;
  shown_.insert(text);
  if (line_ != nullptr) line_->Clear();
  if (rules_.json) {
    std::cerr << StatusJson(text) << std::endl;
  } else {
    std::cerr << text << "\n";
  }
}

}  // namespace dorvex::cli
