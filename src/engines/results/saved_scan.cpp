#include "engines/results/saved_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "engines/results/csv_line_stream.h"
#include "system/regular_file.h"

namespace dorvex {

namespace fs = std::filesystem;

namespace {

// Far above the largest file a scan writes (a whole DVD+R DL of single ECC blocks is ~6 MB).
constexpr std::uintmax_t kLargestFile = 256u * 1024 * 1024;
constexpr int32_t kEccBlock = 16;

std::string Where(const std::string& name, size_t line) {
  return name + ", line " + std::to_string(line + 1);
}

bool ReadInt(std::string_view text, int32_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

bool ReadDouble(std::string_view text, double& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

using Fields = std::vector<std::string_view>;
// Takes one line's fields (the index of the line given); false, with `error` set, to stop.
using LineTaker = std::function<bool(const Fields&, size_t line)>;

// Streams the lines of `lines` to `take`; every line must end with its line end (CR LF as
// written, LF accepted) and have as many fields as the first.
bool ReadLines(CsvLineStream& lines, const std::string& name, std::string& error,
               const SavedScanReader& who, const LineTaker& take) {
  size_t columns = 0;
  for (;;) {
    switch (lines.Next()) {
      case CsvLineStream::Status::kLine:
        break;
      case CsvLineStream::Status::kEnd:
        if (columns == 0) error = name + ": empty, no samples to " + std::string(who.verb);
        return columns != 0;
      case CsvLineStream::Status::kCut:
        error = Where(name, lines.LinesRead()) + ": damaged, the last line is cut off";
        return false;
      case CsvLineStream::Status::kTooLong:
        error = Where(name, lines.LinesRead()) + ": damaged, a line far longer than a result's";
        return false;
      case CsvLineStream::Status::kFailed:
        error = name + ": cannot be read";
        return false;
    }
    const Fields& fields = lines.Fields();
    const size_t line = lines.LinesRead() - 1;
    if (columns == 0) columns = fields.size();
    if (fields.size() != columns) {
      error = Where(name, line) + ": damaged, " + std::to_string(fields.size()) +
              " fields where the lines before have " + std::to_string(columns);
      return false;
    }
    if (!take(fields, line)) return false;
  }
}

// One line of whole numbers: a position and up to three counts, none below 0.
bool ReadSample(const std::string& name, const Fields& f, size_t line, SampleList& samples,
                std::string& error) {
  int32_t v[4] = {};
  for (size_t k = 0; k < f.size() && k < 4; ++k) {
    if (!ReadInt(f[k], v[k]) || v[k] < 0) {
      error = Where(name, line) + ": \"" + std::string(f[k]) + "\" is not a " +
              (k == 0 ? "position" : "count");
      return false;
    }
  }
  samples.push_back({v[0], v[1], v[2], v[3]});
  return true;
}

// The most common step between positions, 0 when there is none (of equal counts, the
// smallest).
int32_t CommonStep(const SampleList& samples) {
  std::vector<int32_t> steps;
  steps.reserve(samples.size());
  for (size_t i = 1; i < samples.size(); ++i) {
    const int64_t step = int64_t{samples[i].position} - samples[i - 1].position;
    if (step > 0) steps.push_back(static_cast<int32_t>(step));
  }
  std::sort(steps.begin(), steps.end());
  int32_t best = 0;
  size_t seen = 0;
  for (size_t i = 0; i < steps.size();) {
    size_t j = i;
    while (j < steps.size() && steps[j] == steps[i]) ++j;
    if (j - i > seen) {
      best = steps[i];
      seen = j - i;
    }
    i = j;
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

bool ReadCountLines(CsvLineStream& lines, const std::string& name, SampleList& samples,
                    int64_t& sum, std::string& error, const SavedScanReader& who) {
  const bool read = ReadLines(lines, name, error, who, [&](const Fields& f, size_t line) {
    if (f.size() != 2) {
      error = name + ": not a PI_ or PO_ file of a Dorvex scan (" + std::to_string(f.size()) +
              " fields a line, 2 expected)";
      return false;
    }
    return ReadSample(name, f, line, samples, error);
  });
  if (!read) return false;
  const int32_t step = CommonStep(samples);
  sum = DvdStep(step) ? step / kEccBlock : 0;
  return true;
}

// Opens `file` for reading in pieces: a regular file no larger than any result file.
std::unique_ptr<RegularFileReader> OpenResultFile(const fs::path& file, std::string& error) {
  auto reader = std::make_unique<RegularFileReader>(file);
  if (!reader->Ok()) {
    error = file.string() + ": cannot be read (" + reader->Error() + ")";
    return nullptr;
  }
  if (reader->Size() > kLargestFile) {
    error = file.string() + ": too large for a Dorvex result file";
    return nullptr;
  }
  return reader;
}

CsvLineStream::Source SourceOf(RegularFileReader& reader) {
  // Never more than the limit, even from a file that grows while it is read.
  return [&reader, left = kLargestFile](char* out, size_t size) mutable -> long long {
    const long long n = reader.Read(out, static_cast<size_t>(std::min<uint64_t>(size, left)));
    if (n > 0) left -= static_cast<uint64_t>(n);
    return n;
  };
}

bool ReadCountFile(const fs::path& file, SampleList& samples, int64_t& sum, std::string& error,
                   const SavedScanReader& who) {
  const auto reader = OpenResultFile(file, error);
  if (!reader) return false;
  CsvLineStream lines(SourceOf(*reader));
  return ReadCountLines(lines, file.string(), samples, sum, error, who);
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

namespace {

// One file of a scan, not a PI_ or PO_ file; `name` is the file's name for the messages.
std::optional<SavedScan> ReadSingle(CsvLineStream& lines, const std::string& name,
                                    std::string& error, const SavedScanReader& who) {
  SavedScan scan;
  size_t columns = 0;
  const bool read = ReadLines(lines, name, error, who, [&](const Fields& f, size_t line) {
    if (line == 0) {
      columns = f.size();
      if (columns == 1 && f.front() == "[SETTINGS]") {
        error =
            name + ": a RAW file; " + std::string(who.reader) + " reads the CSV files of a scan";
        return false;
      }
      if (columns != 2 && columns != 3 && columns != 4) {
        error = name + ": not a Dorvex result file (" + std::to_string(columns) + " fields a line)";
        return false;
      }
    }
    if (columns != 2) return ReadSample(name, f, line, scan.samples, error);
    // label,rate: the rate curve of the performance tests. Rates are written with two
    // decimals; whole numbers are the counts of a PI_ or PO_ file.
    RatePoint point;
    if (f[1].find('.') == std::string_view::npos || !ReadDouble(f[1], point.rate) ||
        !std::isfinite(point.rate) || point.rate < 0 || f[0].empty()) {
      error = Where(name, line) +
              ": not a point of a transfer-rate curve (a PI_ or PO_ file "
              "keeps the prefix of its name)";
      return false;
    }
    point.label = std::string(f[0]);
    scan.points.push_back(std::move(point));
    return true;
  });
  if (!read) return std::nullopt;
  if (columns == 2) {
    scan.kind = SavedScanKind::kRateCurve;
    return scan;
  }
  if (scan.samples.size() < 2) {
    error = name + ": one sample only, too few to tell a CD scan from a DVD scan";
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
  scan.pi.reserve(scan.samples.size());
  scan.pif.reserve(scan.samples.size());
  for (const ScanSample& s : scan.samples) {
    scan.pi.push_back({s.position, s.count1, 0, 0});
    scan.pif.push_back({s.position, s.count2, 0, 0});
  }
  scan.samples = SampleList();
  return scan;
}

}  // namespace

std::optional<SavedScan> ReadSavedScan(const fs::path& file, std::string& error,
                                       const SavedScanReader& who) {
  std::string prefix, rest;
  if (PairPrefix(file, prefix, rest)) return ReadPair(file, prefix, rest, error, who);
  const auto reader = OpenResultFile(file, error);
  if (!reader) return std::nullopt;
  CsvLineStream lines(SourceOf(*reader));
  std::optional<SavedScan> scan = ReadSingle(lines, file.string(), error, who);
  if (scan) scan->files.push_back(file);
  return scan;
}

std::optional<SavedScan> ReadSavedScanText(std::string_view text, const fs::path& name,
                                           std::string& error, const SavedScanReader& who) {
  CsvLineStream lines([&text](char* out, size_t size) -> long long {
    const size_t n = std::min(size, text.size());
    std::memcpy(out, text.data(), n);
    text.remove_prefix(n);
    return static_cast<long long>(n);
  });
  std::string prefix, rest;
  if (!PairPrefix(name, prefix, rest)) return ReadSingle(lines, name.string(), error, who);
  SavedScan scan;
  scan.kind = SavedScanKind::kDvdErrorRate;
  const bool pi = prefix == "PI_";
  if (!ReadCountLines(lines, name.string(), pi ? scan.pi : scan.pif, pi ? scan.piSum : scan.pifSum,
                      error, who)) {
    return std::nullopt;
  }
  return scan;
}

}  // namespace dorvex
