#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/main/pages/page.h"
#include "ui/main/range_form.h"

// The numbered lines of a report image's header, from the texts the window shows. No Qt.
namespace dorvex::ui {

// One row of a scan page's status pane: caption, maximum (the current label after a scan),
// average and total as shown.
struct SummaryTexts {
  std::string caption, max, average, total;
};

struct ReportFacts {
  std::string model;  // the drive list's entry, trimmed
  std::string disc;   // "CD-R , 1:2 [maker]"
  std::string speed;  // the page's speed choice (the ATER/ADER page's for the performance page)
  bool dvd = false;   // the disc in the drive when the image is made
  MsfTexts start;     // the page's start boxes
  std::string lbaStart;
  std::string position;  // the last position the scan reached, as its label shows it
  std::string piSum, poSum;
  int64_t samplingCount = 0;
  std::array<SummaryTexts, 2> rows;
  // The verdict of an error-rate scan, one line each; empty when there is none.
  std::vector<std::string> verdict;
};

// The lines below the caption, in order: model, disc, speed, then for the scan pages the range
// (and the DVD sums and sampling count of an error-rate scan) and the two summary lines, and the
// verdict.
std::vector<std::string> ReportHeaderLines(Page page, const ReportFacts& facts);

// "C1 Max= 12 , Average= 1.20 , Total= 300".
std::string ReportSummaryLine(const SummaryTexts& row);

// The disc line: the kind's name trimmed, " , " and the description.
std::string ReportDiscLine(const std::string& kindName, const std::string& description);

}  // namespace dorvex::ui
