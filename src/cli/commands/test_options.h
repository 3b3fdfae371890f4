#pragma once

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

}  // namespace dorvex::cli
