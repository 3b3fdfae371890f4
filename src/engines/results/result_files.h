#pragma once

#include <filesystem>
#include <string>

#include "engines/frame/test_results.h"
#include "engines/results/count_series.h"

// The data files of an error-rate scan: comma-separated values and the raw file with the scan
// settings. Text files with CR LF line ends, numbers as signed decimal (an unreadable count is
// 2147483647), one line per sample in list order, no header line. Each file is written to a
// temporary file beside it and renamed into place, so a failed write never leaves a half file
// under the chosen name.
namespace dorvex {

struct Verdict;

struct FileResult {
  bool ok = true;
  // "Unable to create file !" and the system's reason, when !ok.
  std::string message;
};

// The texts of the scan's settings as the user gave them, for the raw file.
struct RawSettings {
  std::string speed;     // "Max" or "16x"
  std::string sum;       // PI sum
  std::string poSum;     // PIF sum
  std::string lbaStart;  // hexadecimal
  std::string lbaEnd;
};

// CSV: a CD as position,C1,C2; a DVD with one interval as position,PI,PIF; a DVD with separate
// intervals as two files in the chosen folder, "PI_" + name (position,PI) and "PO_" + name
// (position,PIF), written both or neither.
FileResult SaveErrorRateCsv(const TestResults& results, ErrorRateLayout layout,
                            const std::filesystem::path& file);

// The files SaveErrorRateCsv writes for a layout.
std::vector<std::filesystem::path> ErrorRateCsvFiles(ErrorRateLayout layout,
                                                     const std::filesystem::path& file);

// RAW: a [SETTINGS] section (DVD, SPEED, SUM, POSUM, LBAS, LBAE), then [PI] and [PIF] of a DVD
// or [C1] and [C2] of a CD, one position=count line per sample. With a verdict, a [VERDICT]
// section comes last (see VerdictRawSection): readers that look sections up by name, or end a
// data section at the next "[" line, never see it.
FileResult SaveErrorRateRaw(const TestResults& results, ErrorRateLayout layout,
                            const RawSettings& settings, const std::filesystem::path& file,
                            const Verdict* verdict = nullptr);

// The texts the writers produce, for callers that want them without a file.
std::string ErrorRateCsvText(const SampleList& samples, int columns);
std::string ErrorRateRawText(const TestResults& results, ErrorRateLayout layout,
                             const RawSettings& settings, const Verdict* verdict = nullptr);

// Writes `text` to a temporary file beside `file` and renames it over `file` (see
// atomic_file.h for links, special files and the owner of a replaced file).
FileResult WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

}  // namespace dorvex
