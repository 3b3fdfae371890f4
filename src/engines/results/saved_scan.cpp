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

// The samples of one file as they go by: how many, the first and last position, and the
// steps between them. Only a bounded number of distinct steps is followed (a scan has one or
// two); past that the rarest are dropped, so the most common step of a real scan is still found
// and a hostile file cannot make the tally grow.
class SampleTally {
 public:
  // False when `position` is below the one before.
  bool Take(int32_t position) {
    if (span.samples > 0) {
      if (position < span.last) return false;
      if (position > span.last) TakeStep(position - span.last);
    } else {
      span.first = position;
    }
    span.last = position;
    ++span.samples;
    return true;
  }
  // The most common step, 0 when there is none (of equal counts, the smallest).
  int32_t CommonStep() const {
    int32_t best = 0;
    size_t seen = 0;
    for (const auto& [step, count] : steps_) {
      if (count > seen || (count == seen && step < best)) {
        best = step;
        seen = count;
      }
    }
    return best;
  }

  SavedScanOutline::Span span;

 private:
  static constexpr size_t kStepsFollowed = 64;

  void TakeStep(int32_t step) {
    if (hit_ < steps_.size() && steps_[hit_].first == step) {
      ++steps_[hit_].second;
      return;
    }
    for (size_t i = 0; i < steps_.size(); ++i) {
      if (steps_[i].first == step) {
        ++steps_[i].second;
        hit_ = i;
        return;
      }
    }
    if (steps_.size() < kStepsFollowed) {
      steps_.emplace_back(step, 1);
      return;
    }
    // Full: every step followed loses one, and those left at none make room.
    for (auto& entry : steps_) --entry.second;
    std::erase_if(steps_, [](const auto& entry) { return entry.second == 0; });
  }

  std::vector<std::pair<int32_t, size_t>> steps_;
  size_t hit_ = 0;
};

using SampleSink = std::function<void(const ScanSample&)>;

// One line of whole numbers: a position and up to three counts, none below 0, the position not
// below the line before's.
bool ReadSample(const std::string& name, const Fields& f, size_t line, SampleTally& tally,
                const SampleSink& sink, std::string& error) {
  int32_t v[4] = {};
  for (size_t k = 0; k < f.size() && k < 4; ++k) {
    if (!ReadInt(f[k], v[k]) || v[k] < 0) {
      error = Where(name, line) + ": \"" + std::string(f[k]) + "\" is not a " +
              (k == 0 ? "position" : "count");
      return false;
    }
  }
  const int32_t before = tally.span.last;
  if (!tally.Take(v[0])) {
    error = Where(name, line) + ": position " + std::to_string(v[0]) + " after " +
            std::to_string(before) + "; the lines of a scan go up in position";
    return false;
  }
  if (sink) sink({v[0], v[1], v[2], v[3]});
  return true;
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

bool ReadCountLines(CsvLineStream& lines, const std::string& name, SampleTally& tally,
                    const SampleSink& sink, int64_t& sum, std::string& error,
                    const SavedScanReader& who) {
  const bool read = ReadLines(lines, name, error, who, [&](const Fields& f, size_t line) {
    if (f.size() != 2) {
      error = name + ": not a PI_ or PO_ file of a Dorvex scan (" + std::to_string(f.size()) +
              " fields a line, 2 expected)";
      return false;
    }
    return ReadSample(name, f, line, tally, sink, error);
  });
  if (!read) return false;
  const int32_t step = tally.CommonStep();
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

// Where a reading puts the samples: nowhere (an outline), into lists, or to a replay. A single
// file's samples go to `single` (a DVD's one file is split afterwards); a PI_ file's to `pi`, a
// PO_ file's to `pif`.
struct Sinks {
  SampleSink single, pi, pif;
};

bool ReadCountFile(const fs::path& file, SampleTally& tally, const SampleSink& sink, int64_t& sum,
                   std::string& error, const SavedScanReader& who) {
  const auto reader = OpenResultFile(file, error);
  if (!reader) return false;
  CsvLineStream lines(SourceOf(*reader));
  return ReadCountLines(lines, file.string(), tally, sink, sum, error, who);
}

// The files of a pair that are read: both when both are there, else the one named.
std::vector<fs::path> PairFiles(const fs::path& file, const std::string& prefix,
                                const std::string& rest) {
  const fs::path pi = file.parent_path() / ("PI_" + rest);
  const fs::path po = file.parent_path() / ("PO_" + rest);
  std::error_code ec;
  const bool both = fs::exists(pi, ec) && fs::exists(po, ec);
  std::vector<fs::path> files;
  if (both || prefix == "PI_") files.push_back(pi);
  if (both || prefix == "PO_") files.push_back(po);
  return files;
}

bool ReadPair(const std::vector<fs::path>& files, SavedScanOutline& outline, const Sinks& sinks,
              std::string& error, const SavedScanReader& who) {
  outline.kind = SavedScanKind::kDvdErrorRate;
  outline.files = files;
  for (const fs::path& file : files) {
    const bool pi = file.filename().string().rfind("PI_", 0) == 0;
    SampleTally tally;
    if (!ReadCountFile(file, tally, pi ? sinks.pi : sinks.pif, pi ? outline.piSum : outline.pifSum,
                       error, who)) {
      return false;
    }
    (pi ? outline.pi : outline.pif) = tally.span;
  }
  return true;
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
bool ReadSingle(CsvLineStream& lines, const std::string& name, SavedScanOutline& outline,
                const SampleSink& sink, std::string& error, const SavedScanReader& who) {
  size_t columns = 0;
  SampleTally tally;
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
    if (columns != 2) return ReadSample(name, f, line, tally, sink, error);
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
    outline.points.push_back(std::move(point));
    return true;
  });
  if (!read) return false;
  if (columns == 2) {
    outline.kind = SavedScanKind::kRateCurve;
    return true;
  }
  if (tally.span.samples < 2) {
    error = name + ": one sample only, too few to tell a CD scan from a DVD scan";
    return false;
  }
  const int32_t step = tally.CommonStep();
  const bool dvd = DvdStep(step);
  if (columns == 4) {
    outline.kind = dvd ? SavedScanKind::kDvdGroove : SavedScanKind::kCdGroove;
    outline.samples = tally.span;
  } else if (!dvd) {
    outline.kind = SavedScanKind::kCdErrorRate;
    outline.samples = tally.span;
  } else {
    // One file of a DVD: PI and PIF share the interval; the lists are kept apart like a pair's.
    outline.kind = SavedScanKind::kDvdErrorRate;
    outline.piSum = outline.pifSum = step / kEccBlock;
    outline.pi = outline.pif = tally.span;
  }
  return true;
}

// Reads `file` (with its partner) into `outline`, the samples to `sinks`.
bool ReadFile(const fs::path& file, SavedScanOutline& outline, const Sinks& sinks,
              std::string& error, const SavedScanReader& who) {
  std::string prefix, rest;
  if (PairPrefix(file, prefix, rest))
    return ReadPair(PairFiles(file, prefix, rest), outline, sinks, error, who);
  const auto reader = OpenResultFile(file, error);
  if (!reader) return false;
  CsvLineStream lines(SourceOf(*reader));
  if (!ReadSingle(lines, file.string(), outline, sinks.single, error, who)) return false;
  outline.files.push_back(file);
  return true;
}

// A scan from its outline and the samples kept: a DVD's one file split into its two lists.
SavedScan ScanOf(SavedScanOutline&& outline, SampleList&& single, SampleList&& pi,
                 SampleList&& pif) {
  SavedScan scan;
  scan.kind = outline.kind;
  scan.files = std::move(outline.files);
  scan.piSum = outline.piSum;
  scan.pifSum = outline.pifSum;
  scan.points = std::move(outline.points);
  scan.pi = std::move(pi);
  scan.pif = std::move(pif);
  if (scan.kind == SavedScanKind::kDvdErrorRate && !single.empty()) {
    scan.pi.reserve(single.size());
    scan.pif.reserve(single.size());
    for (const ScanSample& s : single) {
      scan.pi.push_back({s.position, s.count1, 0, 0});
      scan.pif.push_back({s.position, s.count2, 0, 0});
    }
  } else {
    scan.samples = std::move(single);
  }
  return scan;
}

SampleSink Keep(SampleList& list) {
  return [&list](const ScanSample& s) { list.push_back(s); };
}

bool SameSpan(const SavedScanOutline::Span& a, const SavedScanOutline::Span& b) {
  return a.samples == b.samples && a.first == b.first && a.last == b.last;
}

}  // namespace

std::optional<SavedScan> ReadSavedScan(const fs::path& file, std::string& error,
                                       const SavedScanReader& who) {
  SavedScanOutline outline;
  SampleList single, pi, pif;
  if (!ReadFile(file, outline, {Keep(single), Keep(pi), Keep(pif)}, error, who))
    return std::nullopt;
  return ScanOf(std::move(outline), std::move(single), std::move(pi), std::move(pif));
}

std::optional<SavedScan> ReadSavedScanText(std::string_view text, const fs::path& name,
                                           std::string& error, const SavedScanReader& who) {
  CsvLineStream lines([&text](char* out, size_t size) -> long long {
    const size_t n = std::min(size, text.size());
    std::memcpy(out, text.data(), n);
    text.remove_prefix(n);
    return static_cast<long long>(n);
  });
  SavedScanOutline outline;
  SampleList single, pi, pif;
  std::string prefix, rest;
  if (!PairPrefix(name, prefix, rest)) {
    if (!ReadSingle(lines, name.string(), outline, Keep(single), error, who)) return std::nullopt;
  } else {
    outline.kind = SavedScanKind::kDvdErrorRate;
    const bool isPi = prefix == "PI_";
    SampleTally tally;
    if (!ReadCountLines(lines, name.string(), tally, Keep(isPi ? pi : pif),
                        isPi ? outline.piSum : outline.pifSum, error, who)) {
      return std::nullopt;
    }
  }
  return ScanOf(std::move(outline), std::move(single), std::move(pi), std::move(pif));
}

std::optional<SavedScanOutline> OutlineSavedScan(const fs::path& file, std::string& error,
                                                 const SavedScanReader& who) {
  SavedScanOutline outline;
  if (!ReadFile(file, outline, {}, error, who)) return std::nullopt;
  return outline;
}

bool ReplaySavedScan(const SavedScanOutline& outline, const SavedSampleTaker& take,
                     std::string& error, const SavedScanReader& who) {
  if (outline.files.empty()) return true;
  std::string prefix, rest;
  const bool split = outline.kind == SavedScanKind::kDvdErrorRate && outline.files.size() == 1 &&
                     !PairPrefix(outline.files.front(), prefix, rest);
  Sinks sinks;
  if (split) {
    sinks.single = [&take](const ScanSample& s) {
      take(SavedList::kPi, {s.position, s.count1, 0, 0});
      take(SavedList::kPif, {s.position, s.count2, 0, 0});
    };
  } else {
    sinks.single = [&take](const ScanSample& s) { take(SavedList::kSamples, s); };
  }
  sinks.pi = [&take](const ScanSample& s) { take(SavedList::kPi, s); };
  sinks.pif = [&take](const ScanSample& s) { take(SavedList::kPif, s); };
  SavedScanOutline again;
  bool read = false;
  if (outline.kind == SavedScanKind::kDvdErrorRate && !split) {
    read = ReadPair(outline.files, again, sinks, error, who);
  } else {
    const auto reader = OpenResultFile(outline.files.front(), error);
    if (reader) {
      CsvLineStream lines(SourceOf(*reader));
      read = ReadSingle(lines, outline.files.front().string(), again, sinks.single, error, who);
    }
  }
  if (!read) return false;
  if (again.kind != outline.kind || !SameSpan(again.samples, outline.samples) ||
      !SameSpan(again.pi, outline.pi) || !SameSpan(again.pif, outline.pif)) {
    error = outline.files.front().string() + ": changed while it was read";
    return false;
  }
  return true;
}

}  // namespace dorvex
