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
void AppendSection(std::string& out, const std::string& name, const SampleList& samples,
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
  if (ErrorRateSeries(layout).OneList()) return {file};
  const std::filesystem::path folder = file.parent_path();
  const std::filesystem::path name = file.filename();
  return {folder / ("PI_" + name.string()), folder / ("PO_" + name.string())};
}

FileResult SaveErrorRateCsv(const TestResults& results, ErrorRateLayout layout,
                            const std::filesystem::path& file) {
  const SeriesPair series = ErrorRateSeries(layout);
  // One list holding both counts is one file of three columns.
  if (series.OneList()) {
    return WriteFileAtomically(file, ErrorRateCsvText(series.first.Samples(results).Snapshot(), 3));
  }
  // Each count in its own list, in the list's first count. The pair belongs together: both
  // files are made before either takes its name, and a new PI file goes again when its PO file
  // cannot follow.
  const std::vector<std::filesystem::path> files = ErrorRateCsvFiles(layout, file);
  PreparedFile pi(files[0], ErrorRateCsvText(series.first.Samples(results).Snapshot(), 2));
  if (!pi.Result().ok) return pi.Result();
  PreparedFile po(files[1], ErrorRateCsvText(series.second.Samples(results).Snapshot(), 2));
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
  // [PI] and [PIF] of a DVD, [C1] and [C2] of a CD: each count from where it is held.
  const SeriesPair series = ErrorRateSeries(layout);
  for (const CountSeries& count : {series.first, series.second}) {
    AppendSection(out, std::string("[") + CountName(count.kind) + "]",
                  count.Samples(results).Snapshot(), count.count);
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
