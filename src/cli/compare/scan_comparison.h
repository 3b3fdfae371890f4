#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engines/results/saved_scan.h"
#include "engines/results/verdict.h"

// What `compare` shows of two saved scans: each one's summary and verdict, and where the two
// differ most.
namespace dorvex::cli {

struct CountFigures {
  std::string name;  // "C1", "C2", "PI", "PIF", "ATER"/"ADER" (in per cent), "Cont."
  double max = 0;
  double average = 0;
  int64_t total = 0;
  size_t samples = 0;
  int64_t unreadable = 0;
};

struct SavedScanSummary {
  SavedScanKind kind = SavedScanKind::kCdErrorRate;
  std::vector<std::string> files;
  // Scans: the first and the last position; DVD error-rate scans: the sums read from the
  // positions' step.
  int32_t first = 0;
  int32_t last = 0;
  int64_t piSum = 0, pifSum = 0;
  std::vector<CountFigures> counts;
  // Error-rate scans only: the verdict against the standard limits.
  std::optional<Verdict> verdict;
  // Rate curves: points and rates in X.
  size_t points = 0;
  double startRate = 0, endRate = 0, averageRate = 0;
};

// Where two scans of one kind differ most for one count: the stretch of positions (one of
// kStretches equal parts of the range both cover) whose averages differ most, or for a rate
// curve the label whose rates differ most.
struct Difference {
  std::string count;  // as in CountFigures, or "rate"
  bool stretch = false;
  int32_t from = 0, to = 0;  // stretch
  std::string label;         // rate curves
  double a = 0, b = 0;       // the averages (or rates) of the two scans
};
inline constexpr int kStretches = 20;

struct Comparison {
  SavedScanSummary a, b;
  // Empty when the scans are of different kinds, or share no positions or labels.
  std::vector<Difference> differences;
};

// Reads the two saved scans and compares them. The samples are not kept: each file is read
// once for its outline and once more for its figures, so memory does not grow with the files.
// Nothing, with `error` saying why, when a file cannot be read or is refused.
std::optional<Comparison> CompareSavedScans(const std::filesystem::path& a,
                                            const std::filesystem::path& b, std::string& error);

}  // namespace dorvex::cli
