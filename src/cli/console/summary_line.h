#pragma once

#include <cstdint>
#include <string>

namespace dorvex::cli {

// "CAPTION Max= MAX , Average= AVERAGE , Total= TOTAL": a count after a scan, as the window's
// summary shows it. `max` is given as text, with its unit when it has one ("1.2 %").
std::string SummaryLine(const std::string& caption, const std::string& max, double average,
                        int64_t total);

}  // namespace dorvex::cli
