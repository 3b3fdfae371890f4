// dorvex-cli scan bler: the error-rate scan (C1/C2 of a CD, PI/PIF of a DVD) from the command
// line, with the live figures on standard error and the results as CSV and RAW files.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands/scan_group.h"
#include "cli/commands/test_options.h"
#include "cli/commands/test_run.h"
#include "cli/console/console_listener.h"
#include "cli/console/progress_line.h"
#include "cli/console/status_output.h"
#include "cli/console/summary_line.h"
#include "engines/results/result_files.h"
#include "engines/results/summary.h"
#include "engines/results/verdict.h"
#include "engines/session/test_session.h"

namespace dorvex::cli {
namespace {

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
  const auto text = [&f](Display d) { return FigureText(f[d]); };
  const char* first = dvd ? "PI" : "C1";
  const char* second = dvd ? "PIF" : "C2";
  return text(Display::kPosition) + "  " + text(Display::kSpeed) + "x  " +
         text(Display::kProgress) + "%  " + first + " " + text(Display::kCurrent1) + " (avg " +
         text(Display::kAverage1) + ")  " + second + " " + text(Display::kCurrent2) + " (avg " +
         text(Display::kAverage2) + ")";
}

// A count's line of the summary; its average is over the samples of its list.
std::string CountSummary(const char* caption, int32_t max, int64_t total, size_t entries) {
  const double average =
      entries == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(entries);
  return SummaryLine(caption, std::to_string(max), average, total);
}

void PrintSummary(const TestResults& results, const TestOutcome& outcome, ErrorRateLayout layout) {
  if (!layout.isDvd) {
    const auto& cd = results.cdSamples;
    std::cout << CountSummary("C1", MaxCount(cd, &ScanSample::count1), outcome.total1, cd.size())
              << "\n"
              << CountSummary("C2", MaxCount(cd, &ScanSample::count2), outcome.total2, cd.size())
              << "\n";
    return;
  }
  const auto& pi = layout.sameSumInterval ? results.dvdSamples : results.piSamples;
  const auto& pif = layout.sameSumInterval ? results.dvdSamples : results.pifSamples;
  const auto pifCount = layout.sameSumInterval ? &ScanSample::count2 : &ScanSample::count1;
  std::cout << CountSummary("PI", MaxCount(pi, &ScanSample::count1), outcome.total1, pi.size())
            << "\n"
            << CountSummary("PIF", MaxCount(pif, pifCount), outcome.total2, pif.size()) << "\n"
            << "Sampling count : " << results.samplingCount.load() << "\n";
}

bool SaveFiles(const BlerOptions& options, const TestResults& results, ErrorRateLayout layout,
               const RawSettings& settings, const Verdict& verdict) {
  bool ok = true;
  if (!options.csv.empty()) ok = Saved(SaveErrorRateCsv(results, layout, options.csv)) && ok;
  if (!options.raw.empty()) {
    ok = Saved(SaveErrorRateRaw(results, layout, settings, options.raw, &verdict)) && ok;
  }
  return ok;
}

int RunBler(Context& context, const BlerOptions& options) {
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

  StatusOutput status({.hideEndTexts = true, .hideShownBefore = true});
  const std::optional<PreparedTest> test = PrepareOnConsole(*dev, request, status);
  if (!test) return 1;
  const ErrorRateLayout layout = test->layout;

  ProgressLine line([dvd = layout.isDvd](const Figures& f) { return ProgressText(f, dvd); },
                    ProgressLine::OffTerminal::kEveryPercent);
  status.ShowAbove(line);
  ConsoleListener listener(status, line);
  TestSession session(*dev, &listener);
  JournalTests(session, *dev);
  StopOnInterrupt interrupts;
  interrupts.Run(session, *test);
  line.Finish();

  const TestOutcome& outcome = session.Outcome();
  const TestResults& results = *session.Results();
  const Verdict verdict =
      JudgeErrorRate(results, layout, test->request.piSum, test->request.pifSum);
  const bool saved =
      outcome.saveResults ? SaveFiles(options, results, layout, test->rawSettings, verdict) : true;
  ForgetJournalWhenSaved(session, !options.csv.empty() || !options.raw.empty(),
                         outcome.saveResults && saved);
  // A scan that gave up after some samples still shows what it measured; its verdict only when
  // that is a fail: part of the range cannot prove a pass.
  const bool ran = ScanRan(outcome);
  if (ran || outcome.saveResults) PrintSummary(results, outcome, layout);
  if (ran || (outcome.saveResults && verdict.kind == VerdictKind::kFail)) {
    for (const std::string& text : VerdictLines(verdict)) std::cout << text << "\n";
  }
  return ran ? ScanEnded(outcome, saved) : ScanNotRun(outcome, status);
}

std::function<int(Context&)> SetUpBler(CLI::App& app) {
  auto options = std::make_shared<BlerOptions>();
  app.add_option("--speed", options->speed, "Scan speed: max, or a number of X")
      ->type_name("max|N");
  app.add_option("--range", options->range,
                 "Range: auto (the recorded size), or START-END as hexadecimal LBAs or m:s:f")
      ->type_name("auto|START-END");
  app.add_option("--pi-sum", options->piSum, "ECC blocks per PI sample (DVD), 1 to 32767");
  app.add_option("--pif-sum", options->pifSum, "ECC blocks per PIF sample (DVD), 1 to 32767");
  app.add_option("--csv", options->csv, "Save the samples as comma-separated values")
      ->type_name("FILE");
  app.add_option("--raw", options->raw, "Save the samples and settings as a raw data file")
      ->type_name("FILE");
  return [options](Context& context) { return RunBler(context, *options); };
}

const RegisterScanCommand kBler{
    {"bler", "C1/C2 (CD) or PI/PIF (DVD) error rates of the loaded disc", SetUpBler}};

}  // namespace
}  // namespace dorvex::cli
