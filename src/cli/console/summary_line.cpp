/*
 * Joins the caption, the max text, the formatted average and the total into one line.
 */
#include "cli/console/summary_line.h"

#include "system/text.h"

namespace dorvex::cli {

std::string SummaryLine(const std::string& caption, const std::string& max, double average,
                        int64_t total) {
  return caption + " Max= " + max + " , Average= " + FormatAverage(average) +
         " , Total= " + std::to_string(total);
}

}  // namespace dorvex::cli
