/*
 * Builds comma-separated text from ATIP/ADIP samples and from transfer-rate points, with each
 * record ending in CR LF. The Save functions pass that text to WriteFileAtomically, so the file is
 * replaced whole or not at all.
 */
#include "engines/results/atip_csv.h"

#include <cstdio>

namespace dorvex {

namespace {

constexpr const char* kAtipEol = "\r\n";

}  // namespace

std::string AtipCsvText(const SampleList& samples) {
  std::string out;
  out.reserve(samples.size() * 24);
  char line[64];
  for (const ScanSample& s : samples) {
    // Each value is an int32_t widened to long, so it takes at most 11 characters; four values and
    // three commas (47) fit in the 64-byte line.
    std::snprintf(line, sizeof line, "%ld,%ld,%ld,%ld", static_cast<long>(s.position),
                  static_cast<long>(s.count1), static_cast<long>(s.count2),
                  static_cast<long>(s.count3));
    out += line;
    out += kAtipEol;
  }
  return out;
}

FileResult SaveAtipCsv(const TestResults& results, const std::filesystem::path& file) {
  return WriteFileAtomically(file, AtipCsvText(results.atipSamples.Snapshot()));
}

std::string RateCurveCsvText(const std::vector<RatePoint>& points) {
  std::string out;
  char rate[32];
  for (const RatePoint& p : points) {
    // Two decimals, rounded: a rate of 16.456 is written as "16.46".
    std::snprintf(rate, sizeof rate, "%.2f", p.rate);
    out += p.label;
    out += ',';
    out += rate;
    out += kAtipEol;
  }
  return out;
}

FileResult SaveRateCurveCsv(const std::vector<RatePoint>& points,
                            const std::filesystem::path& file) {
  return WriteFileAtomically(file, RateCurveCsvText(points));
}

}  // namespace dorvex
