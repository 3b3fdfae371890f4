#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/frame/scan_sample.h"
#include "engines/frame/test_results.h"

// A result file read back: any CSV file the test commands and the window write. Read by
// `dorvex-cli compare` and by the window's overlay of a saved scan.
namespace dorvex {

enum class SavedScanKind {
  kCdErrorRate,   // position,C1,C2
  kDvdErrorRate,  // position,PI,PIF in one file, or PI_ and PO_ files (position,count)
  kCdGroove,      // ATIP: position,errors,continuous errors,units
  kDvdGroove,     // ADIP
  kRateCurve,     // label,rate
};

struct SavedScan {
  SavedScanKind kind = SavedScanKind::kCdErrorRate;
  std::vector<std::filesystem::path> files;  // the PI_ file before the PO_ file
  // Error-rate and groove scans. A DVD error-rate scan keeps PI in the first count of `pi` and
  // PIF in the first count of `pif` (both lists alike, even when read from one file), and
  // the ECC blocks each sample sums (the step of its positions over 16); a pair of files read
  // as one PI_ or PO_ file alone leaves the other list empty.
  SampleList samples;  // CD error rate, groove scans
  SampleList pi, pif;
  int64_t piSum = 0, pifSum = 0;
  std::vector<RatePoint> points;

  bool Dvd() const {
    return kind == SavedScanKind::kDvdErrorRate || kind == SavedScanKind::kDvdGroove;
  }
};

// "CD C1/C2", "DVD PI/PIF", "CD ATIP", "DVD ADIP", "transfer rate".
const char* SavedScanKindName(SavedScanKind kind);

// What reads the file, as its refusals name it: `verb` in "empty, no samples to compare",
// `reader` in "a RAW file; compare reads the CSV files of a scan".
struct SavedScanReader {
  std::string_view verb;
  std::string_view reader;
};
inline constexpr SavedScanReader kCompareReader{"compare", "compare"};

// Reads `file`. A PI_ or PO_ file is read with its partner when the partner is beside it. The
// kind comes from the columns, the name's prefix and the step of the positions (75 sectors a
// CD sample, whole ECC blocks of 16 on a DVD). Nothing, with `error` saying what is wrong and
// where, for a file that cannot be read, is not one of ours, or is damaged (a cut last line,
// a line unlike the others).
// The file is read a line at a time: the reading holds one buffer of a fixed size besides the
// samples (no more than a file's size allows), and stops at the first fault; only a regular
// file is read. Positions must not go down from one line to the next (a file out of order is
// not one a scan wrote, and would draw as nothing).
std::optional<SavedScan> ReadSavedScan(const std::filesystem::path& file, std::string& error,
                                       const SavedScanReader& who);
// The same from the bytes of one file named `name` (a PI_ or PO_ name reads as that file
// alone, without its partner); `files` stays empty.
std::optional<SavedScan> ReadSavedScanText(std::string_view text, const std::filesystem::path& name,
                                           std::string& error, const SavedScanReader& who);

// A saved scan read without keeping its samples, for figures worked out as the lines go by:
// what ReadSavedScan finds (kind, files, sums, rate points), and the first and last position
// of each list it would fill.
struct SavedScanOutline {
  SavedScanKind kind = SavedScanKind::kCdErrorRate;
  std::vector<std::filesystem::path> files;
  int64_t piSum = 0, pifSum = 0;
  std::vector<RatePoint> points;
  struct Span {
    size_t samples = 0;
    int32_t first = 0, last = 0;
  };
  Span samples, pi, pif;  // as SavedScan's lists

  bool Dvd() const {
    return kind == SavedScanKind::kDvdErrorRate || kind == SavedScanKind::kDvdGroove;
  }
};

// The lists of SavedScan, for a sample handed on by ReplaySavedScan.
enum class SavedList { kSamples, kPi, kPif };
using SavedSampleTaker = std::function<void(SavedList list, const ScanSample& sample)>;

// Reads `file` as ReadSavedScan does, keeping only the outline.
std::optional<SavedScanOutline> OutlineSavedScan(const std::filesystem::path& file,
                                                 std::string& error, const SavedScanReader& who);
// Reads the outlined files again and hands each sample to `take`, in file order, in the list
// ReadSavedScan would put it in. False, with `error`, when a file is no longer what it was.
bool ReplaySavedScan(const SavedScanOutline& outline, const SavedSampleTaker& take,
                     std::string& error, const SavedScanReader& who);

}  // namespace dorvex
