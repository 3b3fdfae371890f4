// dorvex-cli journal list|export|clear: the scan journals in the user's state folder, which
// keep the samples of a test that never reached its end (a crash, a kill, a power cut).
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cli/cli_context.h"
#include "cli/commands/test_options.h"
#include "cli/commands/test_run.h"
#include "engines/journal/journal_file.h"
#include "engines/results/atip_csv.h"
#include "engines/results/result_files.h"
#include "engines/results/verdict.h"
#include "system/text.h"

namespace dorvex::cli {
namespace {

namespace fs = std::filesystem;

// Holds the parsed arguments of the export subcommand: the journal ID and the --csv and --raw file
// names, where an empty name means the option was not given.
struct JournalOptions {
  std::string id;
  std::string csv;
  std::string raw;
};

// dvd picks the DVD name of the test; for example, kGroove with dvd true gives "ADIP scan".
// kPerformance breaks out of the switch to the text after it, which also answers any value outside
// the enum.
const char* KindName(TestKind kind, bool dvd) {
  switch (kind) {
    case TestKind::kErrorRate:
      return dvd ? "PI/PIF scan" : "C1/C2 scan";
    case TestKind::kGroove:
      return dvd ? "ADIP scan" : "ATIP scan";
    case TestKind::kPerformance:
      break;
  }
  return "performance test";
}

// One line per journal, oldest first: ID, start, state, test, samples, drive.
int RunJournalList() {
  // An empty path means no journal folder is known, which is an error (exit 1). An existing folder
  // with no journals is a success (exit 0).
  const fs::path folder = JournalFolder();
  if (folder.empty()) {
    std::cerr << kNoJournalFolder << "\n";
    return 1;
  }
  const auto files = JournalFiles(folder);
  if (files.empty()) {
    std::cout << "No journals in " << folder.string() << ".\n";
    return 0;
  }
  bool allRead = true;
  for (const fs::path& file : files) {
    std::string error;
    // Only the summary part is read, which is enough for one listing line.
    const std::optional<Journal> j = ReadJournal(file, JournalPart::kSummary, error);
    // An unreadable journal is reported and skipped, the rest are still listed, and the exit
    // status becomes 1.
    if (!j) {
      std::cerr << "Skipped " << TerminalText(file.string()) << ": " << TerminalText(error)
                << " (dorvex-cli journal clear removes every journal).\n";
      allRead = false;
      continue;
    }
    // Every string taken from the journal file goes through TerminalText before it reaches the
    // terminal.
    std::cout << TerminalText(j->id) << "  " << TerminalText(j->header.started) << "  "
              << JournalEndName(j->end) << "  " << KindName(j->header.kind, j->header.layout.isDvd)
              << "  " << j->samples << " samples  " << TerminalText(j->header.drive) << "\n";
  }
  return allRead ? 0 : 1;
}

// The checks run in order: folder known, file present, journal readable, at least one sample,
// distinct file names, at least one output named, and raw only for an error-rate scan. The first
// that fails prints a message and returns 1.
int RunExport(const JournalOptions& options) {
  if (JournalFolder().empty()) {
    std::cerr << kNoJournalFolder << "\n";
    return 1;
  }
  // The file name is the ID plus the journal suffix, so the ID must be given exactly as journal
  // list prints it.
  const fs::path file = JournalFolder() / (options.id + kJournalSuffix);
  std::error_code missing;
  // The error_code overload does not throw. A failed lookup yields a status for which exists() is
  // false, so the journal is reported as missing.
  if (!fs::exists(fs::symlink_status(file, missing))) {
    std::cerr << "No journal " << TerminalText(options.id) << " in "
              << TerminalText(JournalFolder().string())
              << " (dorvex-cli journal list shows them).\n";
    return 1;
  }
  std::string error;
  const std::optional<Journal> j = ReadJournal(file, JournalPart::kWhole, error);
  if (!j) {
    std::cerr << "Journal " << TerminalText(options.id)
              << " cannot be exported: " << TerminalText(file.string()) << " is "
              << TerminalText(error) << ".\n";
    return 1;
  }
  if (j->samples == 0) {
    std::cerr << "Journal " << TerminalText(options.id)
              << " holds no samples: the test ended before its first; nothing to export.\n";
    return 1;
  }
  if (!CheckDistinctFiles(options.csv, options.raw)) return 1;
  if (options.csv.empty() && options.raw.empty()) {
    std::cerr << "Name a file to export to: --csv FILE, --raw FILE.\n";
    return 1;
  }
  const TestResults& results = *j->results;
  const JournalHeader& h = j->header;
  // A raw file is refused for groove and performance journals before anything is written, so no
  // CSV is left behind by a refused export.
  if (!options.raw.empty() && h.kind != TestKind::kErrorRate) {
    std::cerr << "Only an error-rate scan has a raw file.\n";
    return 1;
  }
  bool ok = true;
  if (!options.csv.empty()) {
    // The CSV form follows the test kind in the header: error-rate rows use the disc layout,
    // groove uses the ATIP form, and performance uses a snapshot of the rate curve.
    switch (h.kind) {
      case TestKind::kErrorRate:
        ok = Saved(SaveErrorRateCsv(results, h.layout, options.csv));
        break;
      case TestKind::kGroove:
        ok = Saved(SaveAtipCsv(results, options.csv));
        break;
      case TestKind::kPerformance:
        ok = Saved(SaveRateCurveCsv(results.ratePoints.Snapshot(), options.csv));
        break;
    }
  }
  if (!options.raw.empty()) {
    // The raw file carries a verdict judged from the samples with the PI and PIF sums stored in
    // the header.
    const Verdict verdict = JudgeErrorRate(results, h.layout, h.piSum, h.pifSum);
    // The raw file is still attempted after a failed CSV, and "&& ok" keeps that earlier failure,
    // so the exit is 1 if either save failed.
    ok = Saved(SaveErrorRateRaw(results, h.layout, h.rawSettings, options.raw, &verdict)) && ok;
  }
  return ok ? 0 : 1;
}

int RunClear() {
  if (JournalFolder().empty()) {
    std::cerr << kNoJournalFolder << "\n";
    return 1;
  }
  // Files that cannot be removed are passed over without a message and are not counted, and the
  // exit stays 0. For example, one removal prints "Removed 1 journal." and none prints "Removed 0
  // journals.".
  size_t removed = 0;
  for (const fs::path& file : JournalFiles(JournalFolder())) {
    std::error_code ec;
    if (fs::remove(file, ec)) ++removed;
  }
  std::cout << "Removed " << removed << (removed == 1 ? " journal.\n" : " journals.\n");
  return 0;
}

// Exactly one subcommand is required. The subcommand callbacks store the action in the shared
// chosen, and the returned function runs it later, or gives 1 if nothing was stored. Shared
// pointers keep options and chosen alive after this setup returns.
std::function<int(Context&)> SetUpJournal(CLI::App& app) {
  app.require_subcommand(1);
  auto options = std::make_shared<JournalOptions>();
  auto chosen = std::make_shared<std::function<int()>>();
  app.add_subcommand("list", "The journals, oldest first: ID, start, state, test, samples")
      ->callback([chosen] { *chosen = RunJournalList; });
  CLI::App* exp = app.add_subcommand(
      "export", "Write a journal's samples as the finished test would have: --csv, --raw");
  exp->add_option("ID", options->id, "The journal, as journal list shows it")->required();
  exp->add_option("--csv", options->csv, "Save the samples as comma-separated values")
      ->type_name("FILE");
  exp->add_option("--raw", options->raw, "Save the samples and settings as a raw data file")
      ->type_name("FILE");
  // The export action captures the shared options, so it reads whatever the parser stored into
  // them, not the values at setup time.
  exp->callback([chosen, options] { *chosen = [options] { return RunExport(*options); }; });
  app.add_subcommand("clear", "Remove every journal")->callback([chosen] { *chosen = RunClear; });
  return [chosen](Context&) { return *chosen ? (*chosen)() : 1; };
}

// Registered without JSON output.
const RegisterCommand kJournal{
    {"journal", "The scan journals that keep the samples of an interrupted test", SetUpJournal}};

}  // namespace
}  // namespace dorvex::cli
