#pragma once

#include <string>

#include "engines/frame/figures.h"
#include "engines/frame/test_results.h"

// The lines of --progress=json: one JSON object a line on standard error, each with its
// "schema" ("dorvex/progress/1") and "type": "status" (a status text), "progress" (the live
// figures) or "point" (a point of the transfer-rate curve).
namespace dorvex::cli {

std::string StatusJson(const std::string& text);
// Every display the test has set, by name, with its number and its text as shown.
std::string ProgressJson(const Figures& figures);
std::string RatePointJson(const RatePoint& point);

}  // namespace dorvex::cli
