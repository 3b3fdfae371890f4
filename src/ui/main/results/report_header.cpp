/*
 * Builds the header lines of a report image from the texts the window shows. ReportHeaderLines
 * always starts with the model, disc and speed, and stops there for the performance page. For the
 * scan pages it adds range lines chosen by CD or DVD and by page, then the two summary rows, then
 * the verdict on the error-rate page only.
 */
#include "ui/main/results/report_header.h"

namespace dorvex::ui {

namespace {

std::string TrimSpaces(const std::string& text) {
  // Only spaces are trimmed here, not tabs.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string ReportSummaryLine(const SummaryTexts& row) {
  return row.caption + " Max= " + row.max + " , Average= " + row.average + " , Total= " + row.total;
}

std::string ReportDiscLine(const std::string& kindName, const std::string& description) {
  return TrimSpaces(kindName) + " , " + description;
}

std::vector<std::string> ReportHeaderLines(Page page, const ReportFacts& f) {
  std::vector<std::string> lines{"Model : " + TrimSpaces(f.model), "Disc : " + f.disc,
                                 "Speed : " + f.speed};
  if (page == Page::kPerformance) return lines;
  const std::string msfRange = "Scanned range : " + f.start.minute + ":" + f.start.second + ":" +
                               f.start.frame + " (" + f.lbaStart + ") - " + f.position;
  const std::string lbaRange = "Scanned range : " + f.lbaStart + " - " + f.position;
  // A CD range is shown as the start time with its LBA; a DVD range is shown by LBA only.
  if (!f.dvd) {
    lines.push_back(msfRange);
  } else if (page == Page::kGroove) {
    lines.push_back(lbaRange);
  } else {
    lines.push_back("ECC blocks sum (PI/PIF) : " + f.piSum + "/" + f.poSum);
    lines.push_back(lbaRange);
    lines.push_back("Sampling count : " + std::to_string(f.samplingCount));
  }
  for (const SummaryTexts& row : f.rows) lines.push_back(ReportSummaryLine(row));
  if (page == Page::kErrorRate) lines.insert(lines.end(), f.verdict.begin(), f.verdict.end());
  return lines;
}

}  // namespace dorvex::ui
