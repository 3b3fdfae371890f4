// The option texts and early checks of the test commands (scan bler, scan atip, perf).
#include "cli/commands/test_options.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "system/text.h"

namespace dorvex::cli {

bool ReadRangeOption(const std::string& text, std::optional<ScanRange>& range) {
  range.reset();
  if (text == "auto") return true;
  std::string error;
  range = ParseScanRange(text, error);
  if (!range) std::cerr << error << ".\n";
  return range.has_value();
}

std::optional<ScanSpeedChoice> ReadSpeedOption(const std::string& text) {
  auto speed = ParseScanSpeed(text);
  if (!speed) std::cerr << "Speed \"" << text << "\": give max or a number of X (1 or more).\n";
  return speed;
}

namespace {

namespace fs = std::filesystem;

// Where a write to `path` lands: symbolic links followed, also to a file not there yet.
fs::path WrittenPath(fs::path path) {
  std::error_code ec;
  for (int hop = 0; hop < 40 && fs::is_symlink(path, ec); ++hop) {
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return fs::weakly_canonical(path, ec);
}

// The same file: one name, or two names of one existing file (links).
bool SameFile(const fs::path& a, const fs::path& b) {
  if (WrittenPath(a) == WrittenPath(b)) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

bool CheckDistinctFiles(const std::string& csv, const std::string& raw) {
  if (csv.empty() || raw.empty()) return true;
  const std::filesystem::path csvFile(csv);
  const std::filesystem::path names[] = {
      csvFile, csvFile.parent_path() / ("PI_" + csvFile.filename().string()),
      csvFile.parent_path() / ("PO_" + csvFile.filename().string())};
  for (const auto& name : names) {
    if (SameFile(name, raw)) {
      std::cerr << "--csv " << TerminalText(csv) << " and --raw " << TerminalText(raw)
                << " would write the same file, one replacing the other: give each its own "
                   "name.\n";
      return false;
    }
  }
  return true;
}

}  // namespace dorvex::cli
