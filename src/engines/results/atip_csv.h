#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engines/frame/test_results.h"
#include "engines/results/result_files.h"

// The data files of the ATIP/ADIP scan and of the transfer-rate test: comma-separated values,
// CR LF line ends, no header line, written beside the chosen name and renamed into place.
namespace dorvex {

// One line per ATIP/ADIP sample: position,errors,continuous errors,units (signed decimal).
std::string AtipCsvText(const SampleList& samples);
FileResult SaveAtipCsv(const TestResults& results, const std::filesystem::path& file);

// One line per point of the transfer-rate curve: label,rate in X with two decimals.
std::string RateCurveCsvText(const std::vector<RatePoint>& points);
FileResult SaveRateCurveCsv(const std::vector<RatePoint>& points,
                            const std::filesystem::path& file);

}  // namespace dorvex
