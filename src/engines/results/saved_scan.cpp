#include "engines/results/saved_scan.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace dorvex {

namespace fs = std::filesystem;

namespace {

// Far above the largest file a scan writes (a whole DVD+R DL of single ECC blocks is ~6 MB).
constexpr std::uintmax_t kLargestFile = 256u * 1024 * 1024;
constexpr int32_t kEccBlock = 16;

struct Lines {
  std::vector<std::vector<std::string_view>> fields;
  std::string text;  // owns what `fields` points into
};

std::string Where(const fs::path& file, size_t line) {
  return file.string() + ", line " + std::to_string(line + 1);
}

// Splits the file into lines of comma-separated fields; every line must end with its line end
// (CR LF as written, LF accepted) and have as many fields as the first.
bool ReadLines(const fs::path& file, Lines& lines, std::string& error, const SavedScanReader& who) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    error = file.string() + ": cannot be read (" + ec.message() + ")";
    return false;
  }
  if (size > kLargestFile) {
    error = file.string() + ": too large for a Dorvex result file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  if (!in && !in.eof()) {
    error = file.string() + ": cannot be read";
    return false;
  }
  lines.text = all.str();
  if (lines.text.empty()) {
    error = file.string() + ": empty, no samples to " + std::string(who.verb);
    return false;
  }
  const std::string_view text = lines.text;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      error = Where(file, lines.fields.size()) + ": damaged, the last line is cut off";
      return false;
    }
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
      const size_t comma = line.find(',', from);
      fields.push_back(
          line.substr(from, comma == std::string_view::npos ? line.npos : comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    if (!lines.fields.empty() && fields.size() != lines.fields.front().size()) {
      error = Where(file, lines.fields.size()) + ": damaged, " + std::to_string(fields.size()) +
              " fields where the lines before have " + std::to_string(lines.fields.front().size());
      return false;
    }
    lines.fields.push_back(std::move(fields));
    at = end + 1;
  }
  return true;
}

bool ReadInt(std::string_view text, int32_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

bool ReadDouble(std::string_view text, double& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// Lines of whole numbers: position and up to three counts.
bool ReadSamples(const fs::path& file, const Lines& lines, SampleList& samples,
                 std::string& error) {
  samples.reserve(lines.fields.size());
  for (size_t i = 0; i < lines.fields.size(); ++i) {
    const auto& f = lines.fields[i];
    int32_t v[4] = {};
    for (size_t k = 0; k < f.size(); ++k) {
      if (!ReadInt(f[k], v[k]) || (k == 0 && v[k] < 0)) {
        error = Where(file, i) + ": \"" + std::string(f[k]) + "\" is not a " +
                (k == 0 ? "position" : "count");
        return false;
      }
    }
    samples.push_back({v[0], v[1], v[2], v[3]});
  }
  return true;
}

// The most common step between positions, 0 when there is none.
int32_t CommonStep(const SampleList& samples) {
  std::map<int32_t, size_t> steps;
  for (size_t i = 1; i < samples.size(); ++i) {
    const int32_t step = samples[i].position - samples[i - 1].position;
    if (step > 0) ++steps[step];
  }
  int32_t best = 0;
  size_t seen = 0;
  for (const auto& [step, count] : steps) {
    if (count > seen) {
      best = step;
      seen = count;
    }
  }
  return best;
}

bool DvdStep(int32_t step) {
  return step > 0 && step % kEccBlock == 0;
}

// PI_ and PO_ files: the prefix of the name says which count the file holds.
bool PairPrefix(const fs::path& file, std::string& prefix, std::string& rest) {
  const std::string name = file.filename().string();
  if (name.size() > 3 && (name.rfind("PI_", 0) == 0 || name.rfind("PO_", 0) == 0)) {
    prefix = name.substr(0, 3);
    rest = name.substr(3);
    return true;
  }
  return false;
}

bool ReadCountFile(const fs::path& file, SampleList& samples, int64_t& sum, std::string& error,
                   const SavedScanReader& who) {
  Lines lines;
  if (!ReadLines(file, lines, error, who)) return false;
  if (lines.fields.front().size() != 2) {
    error = file.string() + ": not a PI_ or PO_ file of a Dorvex scan (" +
            std::to_string(lines.fields.front().size()) + " fields a line, 2 expected)";
    return false;
  }
  if (!ReadSamples(file, lines, samples, error)) return false;
  const int32_t step = CommonStep(samples);
  sum = DvdStep(step) ? step / kEccBlock : 0;
  return true;
}

std::optional<SavedScan> ReadPair(const fs::path& file, const std::string& prefix,
                                  const std::string& rest, std::string& error,
                                  const SavedScanReader& who) {
  SavedScan scan;
  scan.kind = SavedScanKind::kDvdErrorRate;
  const fs::path pi = file.parent_path() / ("PI_" + rest);
  const fs::path po = file.parent_path() / ("PO_" + rest);
  std::error_code ec;
  const bool both = fs::exists(pi, ec) && fs::exists(po, ec);
  if (both || prefix == "PI_") {
    if (!ReadCountFile(pi, scan.pi, scan.piSum, error, who)) return std::nullopt;
    scan.files.push_back(pi);
  }
  if (both || prefix == "PO_") {
    if (!ReadCountFile(po, scan.pif, scan.pifSum, error, who)) return std::nullopt;
    scan.files.push_back(po);
  }
  return scan;
}

}  // namespace

const char* SavedScanKindName(SavedScanKind kind) {
  switch (kind) {
    case SavedScanKind::kCdErrorRate:
      return "CD C1/C2";
    case SavedScanKind::kDvdErrorRate:
      return "DVD PI/PIF";
    case SavedScanKind::kCdGroove:
      return "CD ATIP";
    case SavedScanKind::kDvdGroove:
      return "DVD ADIP";
    case SavedScanKind::kRateCurve:
      return "transfer rate";
  }
  return "";
}

std::optional<SavedScan> ReadSavedScan(const fs::path& file, std::string& error,
                                       const SavedScanReader& who) {
  std::string prefix, rest;
  if (PairPrefix(file, prefix, rest)) return ReadPair(file, prefix, rest, error, who);

  Lines lines;
  if (!ReadLines(file, lines, error, who)) return std::nullopt;
  SavedScan scan;
  scan.files.push_back(file);
  const size_t columns = lines.fields.front().size();
  if (columns == 2) {
    // label,rate: the rate curve of the performance tests.
    for (size_t i = 0; i < lines.fields.size(); ++i) {
      RatePoint point;
      // Rates are written with two decimals; whole numbers are the counts of a PI_ or PO_ file.
      const std::string_view rate = lines.fields[i][1];
      if (rate.find('.') == rate.npos || !ReadDouble(rate, point.rate) ||
          lines.fields[i][0].empty()) {
        error = Where(file, i) +
                ": not a point of a transfer-rate curve (a PI_ or PO_ file "
                "keeps the prefix of its name)";
        return std::nullopt;
      }
      point.label = std::string(lines.fields[i][0]);
      scan.points.push_back(std::move(point));
    }
    scan.kind = SavedScanKind::kRateCurve;
    return scan;
  }
  if (columns == 1 && lines.fields.front().front() == "[SETTINGS]") {
    error = file.string() + ": a RAW file; " + std::string(who.reader) +
            " reads the CSV files of a scan";
    return std::nullopt;
  }
  if (columns != 3 && columns != 4) {
    error = file.string() + ": not a Dorvex result file (" + std::to_string(columns) +
            " fields a line)";
    return std::nullopt;
  }
  if (!ReadSamples(file, lines, scan.samples, error)) return std::nullopt;
  if (scan.samples.size() < 2) {
    error = file.string() + ": one sample only, too few to tell a CD scan from a DVD scan";
    return std::nullopt;
  }
  const int32_t step = CommonStep(scan.samples);
  const bool dvd = DvdStep(step);
  if (columns == 4) {
    scan.kind = dvd ? SavedScanKind::kDvdGroove : SavedScanKind::kCdGroove;
    return scan;
  }
  if (!dvd) {
    scan.kind = SavedScanKind::kCdErrorRate;
    return scan;
  }
  // One file of a DVD: PI and PIF share the interval; the lists are kept apart like a pair's.
  scan.kind = SavedScanKind::kDvdErrorRate;
  scan.piSum = scan.pifSum = step / kEccBlock;
  for (const ScanSample& s : scan.samples) {
    scan.pi.push_back({s.position, s.count1, 0, 0});
    scan.pif.push_back({s.position, s.count2, 0, 0});
  }
  scan.samples.clear();
  return scan;
}

}  // namespace dorvex
