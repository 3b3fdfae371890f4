#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engines/range/range_text.h"

// The options and checks the test commands share before a test starts. Each check that fails
// says why on standard error.
namespace dorvex::cli {

// --range: "auto" leaves `range` empty (the disc is measured); otherwise the range given.
bool ReadRangeOption(const std::string& text, std::optional<ScanRange>& range);
// --speed: "max" or a number of X.
std::optional<ScanSpeedChoice> ReadSpeedOption(const std::string& text);

// From LBA 0 to a measured size.
ScanRange WholeDiscRange(uint32_t size);

// The range holds at least one block: "Test range error !" otherwise.
bool RangeUsable(int64_t start, int64_t end);
// A disc is loaded (the kind DetectDiscKind found): "No disc in the drive." otherwise.
bool DiscLoaded(uint8_t kind);

}  // namespace dorvex::cli
