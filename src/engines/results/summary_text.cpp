/*
 * Turns the figures of a CountSummary or ScanSummary into the strings the window, the command line
 * and the report show. Each figure has one function that formats it, so every place writes it the
 * same way.
 */
#include "engines/results/summary_text.h"

#include "engines/results/chart_points.h"
#include "system/text.h"

namespace dorvex {

std::string MaxText(const CountSummary& summary) {
  // Groove errors show their largest share in per cent, not their largest count; every other kind
  // shows the count itself.
  if (summary.kind == CountKind::kGrooveErrors) return FormatRate(summary.maxPercent);
  return std::to_string(summary.max);
}

std::string AverageText(const CountSummary& summary) {
  return FormatAverage(summary.Average());
}

std::string TotalText(const CountSummary& summary) {
  return std::to_string(summary.total);
}

std::string CountSummaryLine(std::string_view caption, const CountSummary& summary) {
  std::string line(caption);
  line += " Max= " + MaxText(summary) + " , Average= " + AverageText(summary) +
          " , Total= " + TotalText(summary);
  return line;
}

std::vector<std::string> LeftOutTexts(const ScanSummary& summary) {
  std::vector<std::string> texts;
  // The first count's exclusions come before the second's, each in the order its summary recorded
  // them.
  for (const CountSummary* count : {&summary.first, &summary.second}) {
    for (const Exclusion& e : count->excluded) {
      texts.push_back(std::string(CountName(count->kind, summary.dvd)) + " " +
                      std::to_string(e.count) + " at " +
                      ChartPositionLabel(e.position, summary.dvd));
    }
  }
  return texts;
}

}  // namespace dorvex
