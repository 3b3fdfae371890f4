// The option texts and early checks of the test commands (scan bler, scan atip, perf).
#include "cli/commands/test_options.h"

#include <algorithm>
#include <iostream>

#include "drive/identify/disc_kind.h"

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

ScanRange WholeDiscRange(uint32_t size) {
  return ScanRange{0, static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF)), "0",
                   SizeHexText(size)};
}

bool RangeUsable(int64_t start, int64_t end) {
  if (start < end) return true;
  std::cerr << "Test range error !\n";
  return false;
}

bool DiscLoaded(uint8_t kind) {
  if (kind != disc::kNoMedia) return true;
  std::cerr << "No disc in the drive.\n";
  return false;
}

}  // namespace dorvex::cli
