// dorvex-cli scan atip: the ATIP (CD) or ADIP (DVD) error scan of a recordable disc, along the
// blank groove or while writing the disc, with the live figures on standard error and the
// samples as a CSV file.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands/scan_group.h"
#include "cli/commands/test_options.h"
#include "cli/commands/test_run.h"
#include "cli/console/console_follower.h"
#include "cli/console/progress_line.h"
#include "cli/console/status_output.h"
#include "cli/json/json_document.h"
#include "cli/json/test_document.h"
#include "cli/options.h"
#include "cli/row_output.h"
#include "drive/identify/disc_kind.h"
#include "engines/atip/atip_reports.h"
#include "engines/results/atip_csv.h"
#include "engines/results/summary.h"
#include "engines/results/summary_text.h"
#include "engines/session/test_session.h"
#include "system/text.h"

namespace dorvex::cli {
namespace {

// `speed` and `range` stay text until RunAtip parses them with ReadSpeedOption and
// ReadRangeOption. An empty `csv` means no file is written.
struct AtipOptions {
  bool write = false;
  bool yes = false;
  std::string speed = "max";
  std::string range = "auto";
  std::string csv;
};

// The live figures: position, speed, per cent, the error percentage and the continuous errors
// with their averages.
std::string ProgressText(const Figures& f, bool dvd) {
  // Each display slot of the figures is formatted by FigureText.
  const auto text = [&f](Display d) { return FigureText(f[d]); };
  // The first count is labelled ADER on a DVD and ATER on a CD and shown as a percentage. The
  // second count is the continuous errors.
  return text(Display::kPosition) + "  " + text(Display::kSpeed) + "x  " +
         text(Display::kProgress) + "%  " + (dvd ? "ADER " : "ATER ") + text(Display::kCurrent1) +
         "% (avg " + text(Display::kAverage1) + ")  Cont. " + text(Display::kCurrent2) + " (avg " +
         text(Display::kAverage2) + ")";
}

// The summary lines as the report shows them: the status captions ("ATER"/"ADER", "Cont.")
// with the maxima the window's labels hold after a scan.
void PrintSummary(const ScanSummary& summary) {
  // Only the first count's name depends on whether the disc is a DVD. The sample count shown is
  // the first count's.
  std::cout << CountSummaryLine(CountName(summary.first.kind, summary.dvd), summary.first) << "\n"
            << CountSummaryLine(CountName(summary.second.kind), summary.second) << "\n"
            << "Samples : " << summary.first.samples << "\n";
}

// The summary as a document: the error percentage and the continuous errors as the summary
// lines give them, and the file written.
void PrintAtipDocument(AtapiDevice& dev, const PreparedTest& test, const TestOutcome& outcome,
                       const ScanSummary& summary, const std::string& written, bool saved) {
  // The document records how the test ended and why, then the disc that was tested.
  JsonWriter json = StartTestDocument("scan-atip", dev, outcome.end, outcome.reason);
  WriteTestedDisc(json, test);
  const CountSummary& errors = summary.first;
  const CountSummary& continuous = summary.second;
  json.Key("counts").BeginArray();
  // The error count reports maxPercent as its maximum, while the continuous count reports its
  // plain max. This matches the summary lines.
  WriteCount(json, CountName(errors.kind, summary.dvd), errors.maxPercent, errors.Average(),
             errors.total, errors.samples);
  WriteCount(json, CountName(continuous.kind), continuous.max, continuous.Average(),
             continuous.total, continuous.samples);
  json.EndArray();
  // The file list holds the CSV only when it was actually written. `saved` still tells whether a
  // save failed.
  std::vector<std::filesystem::path> files;
  if (!written.empty()) files.emplace_back(written);
  WriteFiles(json, files, saved);
  PrintDocument(json);
}

int RunAtip(Context& context, const AtipOptions& options) {
  // Speed and range are checked before a drive is selected, so a bad option fails with exit 1
  // without touching the drive.
  const auto speed = ReadSpeedOption(options.speed);
  if (!speed) return 1;
  TestRequest request;
  // A groove test. With --write the disc is written while it is scanned.
  request.kind = TestKind::kGroove;
  request.speed = *speed;
  request.writeFirst = options.write;
  if (!ReadRangeOption(options.range, request.range)) return 1;
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  // The interrupt watch is set up before preparation, so a Ctrl-C while the disc is measured is
  // caught. NotPrepared then returns 130 rather than 1.
  StopOnInterrupt interrupts;
  const OutputOptions output = context.Output();
  StatusOutput status({.hideEndTexts = true, .hideShownBefore = true, .json = output.progressJson});
  const std::optional<PreparedTest> test =
      PrepareOrRefuse("scan-atip", *dev, request, status, output.json);
  if (!test) return NotPrepared();
  const bool dvd = test->dvd;
  // Confirmation is asked only when the prepared test writes the disc and --yes is absent. A
  // refusal returns NotPrepared, which is 130 if a stop was requested and otherwise 1.
  if (test->writesDisc && !options.yes &&
      !ConfirmWrite("This writes the " + Unpadded(DiscKindName(test->discKind)) + " in " +
                    DriveName(*dev) +
                    " from its next writable address and closes it. Write the disc?")) {
    return NotPrepared();
  }

  // The lambda captures `dvd` so each redraw picks the ATER or ADER label. Off a terminal the line
  // is printed at each per cent.
  ProgressLine line([dvd](const Figures& f) { return ProgressText(f, dvd); },
                    ProgressLine::OffTerminal::kEveryPercent, output.progressJson);
  status.ShowAbove(line);
  ConsoleFollower follower(status, line);
  // The session reports every board. The journal is set up before the run starts, so the test is
  // recorded as it goes.
  TestSession session(*dev, nullptr, SessionEvents::kEveryBoard);
  JournalTests(session, *dev);
  // Starts the session and follows it until it ends, stopping it once an interrupt arrives. Finish
  // then closes the progress line.
  interrupts.Run(session, *test, follower);
  line.Finish();

  const TestOutcome& outcome = session.Outcome();
  const TestResults& results = *session.Results();
  // The summary is built from the session's results whether or not the scan completed.
  const ScanSummary summary = SummarizeGroove(results, dvd);
  bool saved = true;
  // The CSV is written only when asked for and when the outcome allows saving. Otherwise `saved`
  // stays true, so having no file never counts as a failed save.
  if (!options.csv.empty() && outcome.saveResults) saved = Saved(SaveAtipCsv(results, options.csv));
  // The journal is deleted only when files were asked for and saved. Otherwise it stays as the
  // record of the test.
  ForgetJournalWhenSaved(session, !options.csv.empty(), outcome.saveResults && saved);
  if (output.json) {
    const bool written = !options.csv.empty() && outcome.saveResults && saved;
    PrintAtipDocument(*dev, *test, outcome, summary, written ? options.csv : std::string(), saved);
    // With --json the summary always goes into the document. The exit code then comes from
    // ScanEnded in quiet mode, or from ScanNotRun when the scan did not run.
    return ScanRan(outcome) ? ScanEnded(outcome, saved, true) : ScanNotRun(outcome, status);
  }
  // A scan that did not run still prints its summary when it gathered any samples.
  if (!ScanRan(outcome)) {
    if (!results.atipSamples.empty()) PrintSummary(summary);
    return ScanNotRun(outcome, status);
  }
  PrintSummary(summary);
  // ScanEnded returns 0 when done, 130 when cancelled, and 1 when a file failed to save.
  return ScanEnded(outcome, saved);
}

std::function<int(Context&)> SetUpAtip(CLI::App& app) {
  OptionAdder add(app);
  auto options = std::make_shared<AtipOptions>();
  add.Flag("--write", options->write,
           "Write the disc from its next writable address (and close it) while scanning");
  add.Flag("--yes", options->yes, "Write without asking for confirmation");
  add.Option("--speed", options->speed, "Scan speed: max, or a number of X").TypeName("max|N");
  add.Option("--range", options->range,
             "Range: auto (the raw size), or START-END as hexadecimal LBAs or m:s:f")
      .TypeName("auto|START-END");
  // Leaving --csv out keeps the samples unsaved.
  add.Option("--csv", options->csv, "Save the samples as comma-separated values").TypeName("FILE");
  return [options](Context& context) { return RunAtip(context, *options); };
}

// RegisterScanCommand adds this entry to the scan group's registry. Outputs::kJsonAndProgress lets
// it take both the JSON document and the JSON progress output.
const RegisterScanCommand kAtip{
    {"atip", "ATIP (CD) or ADIP (DVD) error rates of a recordable disc's groove", SetUpAtip,
     Outputs::kJsonAndProgress}};

}  // namespace
}  // namespace dorvex::cli
