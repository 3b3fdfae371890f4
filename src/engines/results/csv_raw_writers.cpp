#include <cstdio>

#include "engines/results/atomic_file.h"
#include "engines/results/result_files.h"
#include "engines/results/verdict.h"

namespace dorvex {

namespace {

constexpr const char* kCsvEol = "\r\n";

void AppendLine(std::string& out, const char* format, int32_t a, int32_t b) {
  char line[40];
  std::snprintf(line, sizeof line, format, static_cast<long>(a), static_cast<long>(b));
  out += line;
  out += kCsvEol;
}

// position=count lines of one count of a list.
void AppendSection(std::string& out, const char* name, const SampleList& samples,
                   int32_t ScanSample::*count) {
  out += name;
  out += kCsvEol;
  for (const ScanSample& s : samples) AppendLine(out, "%ld=%ld", s.position, s.*count);
}

}  // namespace

std::string ErrorRateCsvText(const SampleList& samples, int columns) {
  std::string out;
  out.reserve(samples.size() * 24);
  char line[64];
  for (const ScanSample& s : samples) {
    if (columns >= 3) {
      std::snprintf(line, sizeof line, "%ld,%ld,%ld", static_cast<long>(s.position),
                    static_cast<long>(s.count1), static_cast<long>(s.count2));
    } else {
      std::snprintf(line, sizeof line, "%ld,%ld", static_cast<long>(s.position),
                    static_cast<long>(s.count1));
    }
    out += line;
    out += kCsvEol;
  }
  return out;
}

std::vector<std::filesystem::path> ErrorRateCsvFiles(ErrorRateLayout layout,
                                                     const std::filesystem::path& file) {
  if (!layout.isDvd || layout.sameSumInterval) return {file};
  const std::filesystem::path folder = file.parent_path();
  const std::filesystem::path name = file.filename();
  return {folder / ("PI_" + name.string()), folder / ("PO_" + name.string())};
}

FileResult SaveErrorRateCsv(const TestResults& results, ErrorRateLayout layout,
                            const std::filesystem::path& file) {
  if (!layout.isDvd)
    return WriteFileAtomically(file, ErrorRateCsvText(results.cdSamples.Snapshot(), 3));
  if (layout.sameSumInterval) {
    return WriteFileAtomically(file, ErrorRateCsvText(results.dvdSamples.Snapshot(), 3));
  }
  // PIF sums are in the first count of the PIF list. The pair belongs together: both files
  // are made before either takes its name, and a new PI file goes again when its PO file
  // cannot follow.
  const std::vector<std::filesystem::path> files = ErrorRateCsvFiles(layout, file);
  PreparedFile pi(files[0], ErrorRateCsvText(results.piSamples.Snapshot(), 2));
  if (!pi.Result().ok) return pi.Result();
  PreparedFile po(files[1], ErrorRateCsvText(results.pifSamples.Snapshot(), 2));
  if (!po.Result().ok) return po.Result();
  if (const FileResult done = pi.Commit(); !done.ok) return done;
  const FileResult done = po.Commit();
  if (!done.ok) pi.Withdraw();
  return done;
}

std::string ErrorRateRawText(const TestResults& results, ErrorRateLayout layout,
                             const RawSettings& settings, const Verdict* verdict) {
  std::string out;
  out += "[SETTINGS]";
  out += kCsvEol;
  const std::pair<const char*, std::string> keys[] = {
      {"DVD", layout.isDvd ? "1" : "0"}, {"SPEED", settings.speed},   {"SUM", settings.sum},
      {"POSUM", settings.poSum},         {"LBAS", settings.lbaStart}, {"LBAE", settings.lbaEnd},
  };
  for (const auto& [key, value] : keys) {
    out += key;
    out += '=';
    out += value;
    out += kCsvEol;
  }
  if (layout.isDvd) {
    if (layout.sameSumInterval) {
      AppendSection(out, "[PI]", results.dvdSamples.Snapshot(), &ScanSample::count1);
      AppendSection(out, "[PIF]", results.dvdSamples.Snapshot(), &ScanSample::count2);
    } else {
      AppendSection(out, "[PI]", results.piSamples.Snapshot(), &ScanSample::count1);
      AppendSection(out, "[PIF]", results.pifSamples.Snapshot(), &ScanSample::count1);
    }
  } else {
    AppendSection(out, "[C1]", results.cdSamples.Snapshot(), &ScanSample::count1);
    AppendSection(out, "[C2]", results.cdSamples.Snapshot(), &ScanSample::count2);
  }
  if (verdict != nullptr) out += VerdictRawSection(*verdict);
  return out;
}

FileResult SaveErrorRateRaw(const TestResults& results, ErrorRateLayout layout,
                            const RawSettings& settings, const std::filesystem::path& file,
                            const Verdict* verdict) {
  return WriteFileAtomically(file, ErrorRateRawText(results, layout, settings, verdict));
}

}  // namespace dorvex
