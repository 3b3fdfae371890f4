// The option texts and early checks of the test commands (scan bler, scan atip, perf).
#include "cli/commands/test_options.h"

#include <iostream>

namespace dorvex::cli {

bool ReadRangeOption(const std::string& text, std::optional<ScanRange>& range) {
  range.reset();
  if (text == "auto") return true;
  std::string error;
  range = ParseScanRange(text, error);
  if (!range) std::cerr << error << ".\n";
  return range.has_value();
}

std::optional<ScanSpeedChoice> ReadSpeedOption(const std::string& text) {
  auto speed = ParseScanSpeed(text);
  if (!speed) std::cerr << "Speed \"" << text << "\": give max or a number of X (1 or more).\n";
  return speed;
}

}  // namespace dorvex::cli
