#include "range_replay.h"

#include <string>

#include "engines/range/range_text.h"

namespace dorvex::fuzz {

void ReplayRangeText(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto range = ParseScanRange(text, error)) {
    // An accepted range lies within the addresses a scan takes (its order is checked later,
    // against the disc), and its texts read back as its addresses.
    if (range->start < 0 || range->end < 0) __builtin_trap();
    if (ParseScanAddress(range->endText) != range->end) __builtin_trap();
    if (ParseScanAddress(range->startText) != range->start) __builtin_trap();
  }
  ParseScanAddress(text);
  ParseScanSpeed(text);
}

}  // namespace dorvex::fuzz
