#include "cli/console/progress_line.h"

#include <iostream>
#include <utility>

#include "cli/json/progress_json.h"
#include "system/console.h"

namespace dorvex::cli {

ProgressLine::ProgressLine(LineText line, OffTerminal off, bool json)
    : line_(std::move(line)),
      everyPercent_(off == OffTerminal::kEveryPercent),
      json_(json),
      terminal_(!json && StderrIsTerminal()) {}

void ProgressLine::Update(const Figures& figures) {
  const Figure& progress = figures[Display::kProgress];
  if (progress.writes == 0) return;
  last_ = figures;
  if (json_) {
    // A line for every step of the display (a tenth of a per cent), however often the test
    // reports: front ends get a steady stream that does not depend on the drive's pace.
    std::string text = FigureText(progress);
    if (text == lastProgress_) return;
    lastProgress_ = std::move(text);
    std::cerr << ProgressJson(figures) << std::endl;
  } else if (terminal_) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    std::cerr << "\r" << line_(figures) << "\x1b[K" << std::flush;
    shown_ = true;
  } else if (everyPercent_) {
    // The whole per cent as the display shows it (99.96 shows as 100.0).
    const int percent = static_cast<int>(ShownValue(progress));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::cerr << line_(figures) << "\n";
  }
}

void ProgressLine::Clear() {
  if (shown_) std::cerr << "\r\x1b[K" << std::flush;
  shown_ = false;
}

void ProgressLine::Finish() {
  if (shown_) std::cerr << "\r" << line_(last_) << "\x1b[K\n";
  shown_ = false;
}

}  // namespace dorvex::cli
