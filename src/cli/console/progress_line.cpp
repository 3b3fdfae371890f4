#include "cli/console/progress_line.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <utility>

namespace dorvex::cli {

ProgressLine::ProgressLine(const TextField& progress, std::function<std::string()> line,
                           OffTerminal off)
    : progress_(progress),
      line_(std::move(line)),
      everyPercent_(off == OffTerminal::kEveryPercent),
      terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Update() {
  if (progress_.Writes() == 0) return;
  if (terminal_) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    std::cerr << "\r" << line_() << "\x1b[K" << std::flush;
    shown_ = true;
  } else if (everyPercent_) {
    const int percent = static_cast<int>(std::strtod(progress_.Text().c_str(), nullptr));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::cerr << line_() << "\n";
  }
}

void ProgressLine::Clear() {
  if (shown_) std::cerr << "\r\x1b[K" << std::flush;
  shown_ = false;
}

void ProgressLine::Finish() {
  if (shown_) std::cerr << "\r" << line_() << "\x1b[K\n";
  shown_ = false;
}

}  // namespace dorvex::cli
