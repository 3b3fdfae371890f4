#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engines/results/summary.h"

// The figures of a summary as text, written one way wherever they are shown: the window's
// labels, the command line's lines, the report image and a recovered scan. Averages have 4
// significant digits and 2 decimals, as the live figures (702.83 is shown as 702.80).
namespace dorvex {

// The maximum: a count in decimal, or for the groove errors the percentage with one decimal.
std::string MaxText(const CountSummary& summary);
std::string AverageText(const CountSummary& summary);
std::string TotalText(const CountSummary& summary);

// "CAPTION Max= MAX , Average= AVERAGE , Total= TOTAL".
std::string CountSummaryLine(std::string_view caption, const CountSummary& summary);

// What a summary left out, one text each ("C1 260 at 10:02:00"), positions as the charts label
// them.
std::vector<std::string> LeftOutTexts(const ScanSummary& summary);

}  // namespace dorvex
