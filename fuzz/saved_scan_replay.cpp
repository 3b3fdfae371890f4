/*
 * Reads the input as a saved scan through ReadSavedScanText, taking the file name from the first
 * byte. A rejected file must come with an error text. An accepted scan must hold no negative
 * position or count, no more samples, PI entries or points than a bound on its lines, and only
 * rate points with a label.
 */
#include "saved_scan_replay.h"

#include <string>
#include <string_view>

#include "engines/results/saved_scan.h"

namespace dorvex::fuzz {

namespace {

bool Sound(const SampleList& samples) {
  for (const ScanSample& s : samples) {
    if (s.position < 0 || s.count1 < 0 || s.count2 < 0 || s.count3 < 0) return false;
  }
  return true;
}

}  // namespace

void ReplaySavedScan(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const char* names[] = {"scan.csv", "PI_scan.csv", "PO_scan.csv"};
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  const auto scan = ReadSavedScanText(text, names[data[0] % 3], error, kCompareReader);
  if (!scan) {
    if (error.empty()) __builtin_trap();
    return;
  }
  // What is accepted holds no negative position or count, and no more samples than lines.
  if (!Sound(scan->samples) || !Sound(scan->pi) || !Sound(scan->pif)) __builtin_trap();
  // The bound is half the text's bytes plus one, so a 10-byte text allows at most 6 entries in
  // each list.
  const size_t lines = text.size() / 2 + 1;
  if (scan->samples.size() > lines || scan->pi.size() > lines || scan->points.size() > lines) {
    __builtin_trap();
  }
  for (const RatePoint& p : scan->points) {
    // The negated comparison also traps on a NaN rate, which fails every comparison.
    if (!(p.rate >= 0) || p.label.empty()) __builtin_trap();
  }
}

}  // namespace dorvex::fuzz
