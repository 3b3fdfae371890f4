// dorvex-cli scan bler: the error-rate scan (C1/C2 of a CD, PI/PIF of a DVD) from the command
// line, with the live figures on standard error and the results as CSV and RAW files.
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
#include "engines/results/result_files.h"
#include "engines/results/summary.h"
#include "engines/results/summary_text.h"
#include "engines/results/verdict.h"
#include "engines/session/test_session.h"

namespace dorvex::cli {
namespace {

// piSum and pifSum are the ECC blocks per PI and PIF sample on a DVD. They default to 8 and 1 and
// reach the request as given.
struct BlerOptions {
  std::string speed = "max";
  std::string range = "auto";
  long long piSum = 8;
  long long pifSum = 1;
  std::string csv;
  std::string raw;
};

// The live figures: position, speed, per cent and both counts with their averages.
std::string ProgressText(const Figures& f, bool dvd) {
  // The labels follow the disc: PI and PIF on a DVD, C1 and C2 on a CD.
  const auto text = [&f](Display d) { return FigureText(f[d]); };
  const char* first = dvd ? "PI" : "C1";
  const char* second = dvd ? "PIF" : "C2";
  return text(Display::kPosition) + "  " + text(Display::kSpeed) + "x  " +
         text(Display::kProgress) + "%  " + first + " " + text(Display::kCurrent1) + " (avg " +
         text(Display::kAverage1) + ")  " + second + " " + text(Display::kCurrent2) + " (avg " +
         text(Display::kAverage2) + ")";
}

// The sampling count is printed only for a DVD.
void PrintSummary(const ScanSummary& summary) {
  std::cout << CountSummaryLine(CountName(summary.first.kind), summary.first) << "\n"
            << CountSummaryLine(CountName(summary.second.kind), summary.second) << "\n";
  if (summary.dvd) std::cout << "Sampling count : " << summary.samplingCount << "\n";
}

// Writes the files asked for; `written` gets each file written.
bool SaveFiles(const BlerOptions& options, const TestResults& results, ErrorRateLayout layout,
               const RawSettings& settings, const Verdict& verdict,
               std::vector<std::filesystem::path>& written) {
  // `ok` records any failure. A failed CSV does not stop the RAW file from being attempted.
  bool ok = true;
  if (!options.csv.empty()) {
    if (Saved(SaveErrorRateCsv(results, layout, options.csv))) {
      // One CSV option can produce several files, as ErrorRateCsvFiles lists for the layout. Each
      // one is recorded as written.
      for (const auto& file : ErrorRateCsvFiles(layout, options.csv)) written.push_back(file);
    } else {
      ok = false;
    }
  }
  if (!options.raw.empty()) {
    // The RAW file also takes the raw settings and the verdict.
    if (Saved(SaveErrorRateRaw(results, layout, settings, options.raw, &verdict))) {
      written.emplace_back(options.raw);
    } else {
      ok = false;
    }
  }
  return ok;
}

// The counts as the summary lines give them; on a DVD also the sums and the sampling count.
void WriteBlerCounts(JsonWriter& json, const PreparedTest& test, const ScanSummary& summary) {
  // Both counts are written the same way, using their plain maximum.
  json.Key("counts").BeginArray();
  for (const CountSummary* count : {&summary.first, &summary.second}) {
    WriteCount(json, CountName(count->kind), count->max, count->Average(), count->total,
               count->samples);
  }
  json.EndArray();
  if (summary.dvd) {
    // The sums come from the prepared test's request, so they show the values the test ran with.
    json.Key("sums")
        .BeginObject()
        .Member("pi", static_cast<int64_t>(test.request.piSum))
        .Member("pif", static_cast<int64_t>(test.request.pifSum))
        .EndObject();
    json.Member("samplingCount", static_cast<int64_t>(summary.samplingCount));
  }
}

// The summary as a document: the counts as the summary lines give them (when `counts`), the
// verdict (when given) and the files written.
void PrintBlerDocument(AtapiDevice& dev, const PreparedTest& test, const TestOutcome& outcome,
                       const ScanSummary& summary, bool counts, const Verdict* verdict,
                       const std::vector<std::filesystem::path>& written, bool saved) {
  JsonWriter json = StartTestDocument("scan-bler", dev, outcome.end, outcome.reason);
  WriteTestedDisc(json, test);
  if (counts) WriteBlerCounts(json, test, summary);
  if (verdict != nullptr) WriteVerdict(json, *verdict);
  WriteFiles(json, written, saved);
  PrintDocument(json);
}

int RunBler(Context& context, const BlerOptions& options) {
  // Clashing --csv and --raw names are refused before anything is parsed or a drive is touched, so
  // no scan runs only to have one file overwrite the other.
  if (!CheckDistinctFiles(options.csv, options.raw)) return 1;
  const auto speed = ReadSpeedOption(options.speed);
  if (!speed) return 1;
  TestRequest request;
  request.kind = TestKind::kErrorRate;
  request.speed = *speed;
  request.piSum = options.piSum;
  request.pifSum = options.pifSum;
  if (!ReadRangeOption(options.range, request.range)) return 1;
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  StopOnInterrupt interrupts;
  const OutputOptions output = context.Output();
  StatusOutput status({.hideEndTexts = true, .hideShownBefore = true, .json = output.progressJson});
  const std::optional<PreparedTest> test =
      PrepareOrRefuse("scan-bler", *dev, request, status, output.json);
  if (!test) return NotPrepared();
  // The layout decides CD or DVD labels, how the summary is built, and which files are written.
  const ErrorRateLayout layout = test->layout;

  ProgressLine line([dvd = layout.isDvd](const Figures& f) { return ProgressText(f, dvd); },
                    ProgressLine::OffTerminal::kEveryPercent, output.progressJson);
  status.ShowAbove(line);
  ConsoleFollower follower(status, line);
  TestSession session(*dev, nullptr, SessionEvents::kEveryBoard);
  JournalTests(session, *dev);
  interrupts.Run(session, *test, follower);
  line.Finish();

  const TestOutcome& outcome = session.Outcome();
  const TestResults& results = *session.Results();
  // The figures and the verdict stand on the same samples.
  const ScanSummary summary = SummarizeErrorRate(results, layout);
  // The verdict is judged with the sums from the request, against the summary just built.
  const Verdict verdict =
      JudgeErrorRate(results, layout, test->request.piSum, test->request.pifSum, summary);
  std::vector<std::filesystem::path> written;
  // Saving happens only when the outcome allows it. Otherwise `saved` is true, so no save counts
  // as a failure.
  const bool saved = outcome.saveResults
                         ? SaveFiles(options, results, layout, test->rawSettings, verdict, written)
                         : true;
  // Asking for either file is enough for the journal to be removed once everything saved.
  ForgetJournalWhenSaved(session, !options.csv.empty() || !options.raw.empty(),
                         outcome.saveResults && saved);
  // A scan that gave up after some samples still shows what it measured; its verdict only when
  // that is a fail: part of the range cannot prove a pass.
  const bool ran = ScanRan(outcome);
  // For example, a scan that failed partway but may save its results shows its counts. It shows a
  // pass verdict only if it ran, and a fail verdict as well when it did not.
  const bool showCounts = ran || outcome.saveResults;
  const bool showVerdict = ran || (outcome.saveResults && verdict.kind == VerdictKind::kFail);
  if (output.json) {
    PrintBlerDocument(*dev, *test, outcome, summary, showCounts, showVerdict ? &verdict : nullptr,
                      written, saved);
    // Counts and the verdict enter the document under the same conditions as the text output.
    return ran ? ScanEnded(outcome, saved, true) : ScanNotRun(outcome, status);
  }
  if (showCounts) PrintSummary(summary);
  if (showVerdict) {
    for (const std::string& text : VerdictLines(verdict)) std::cout << text << "\n";
  }
  // Text output shows the counts and verdict lines first, then the end status from ScanEnded or
  // ScanNotRun.
  return ran ? ScanEnded(outcome, saved) : ScanNotRun(outcome, status);
}

// The options live in a shared_ptr so the parsed values reach the returned run lambda.
std::function<int(Context&)> SetUpBler(CLI::App& app) {
  OptionAdder add(app);
  auto options = std::make_shared<BlerOptions>();
  add.Option("--speed", options->speed, "Scan speed: max, or a number of X").TypeName("max|N");
  add.Option("--range", options->range,
             "Range: auto (the recorded size), or START-END as hexadecimal LBAs or m:s:f")
      .TypeName("auto|START-END");
  // The help text gives a range of 1 to 32767, but no range is set on these two options here.
  add.Option("--pi-sum", options->piSum, "ECC blocks per PI sample (DVD), 1 to 32767");
  add.Option("--pif-sum", options->pifSum, "ECC blocks per PIF sample (DVD), 1 to 32767");
  add.Option("--csv", options->csv, "Save the samples as comma-separated values").TypeName("FILE");
  add.Option("--raw", options->raw, "Save the samples and settings as a raw data file")
      .TypeName("FILE");
  return [options](Context& context) { return RunBler(context, *options); };
}

// Registered into the scan group. It can give both JSON and progress output.
const RegisterScanCommand kBler{{"bler",
                                 "C1/C2 (CD) or PI/PIF (DVD) error rates of the loaded disc",
                                 SetUpBler, Outputs::kJsonAndProgress}};

}  // namespace
}  // namespace dorvex::cli
