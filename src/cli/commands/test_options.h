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
// --csv and --raw: false, saying so, when they name the same file (or the RAW file is one of
// the PI_/PO_ pair the CSV of a DVD becomes), where one would silently replace the other.
bool CheckDistinctFiles(const std::string& csv, const std::string& raw);

}  // namespace dorvex::cli
