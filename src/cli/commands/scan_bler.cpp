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
#include "cli/console/progress_line.h"
#include "cli/console/redraw_dispatcher.h"
#include "cli/console/status_output.h"
#include "cli/console/summary_line.h"
#include "drive/identify/disc_kind.h"
#include "engines/bler/bler_thread.h"
#include "engines/frame/plain_targets.h"
#include "engines/frame/scan_fields.h"
#include "engines/range/disc_size.h"
#include "engines/range/range_text.h"
#include "engines/results/result_files.h"
#include "engines/results/summary.h"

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
std::string ProgressText(const ScanFields& f, bool dvd) {
  const char* first = dvd ? "PI" : "C1";
  const char* second = dvd ? "PIF" : "C2";
  return f.position.Text() + "  " + f.speed.Text() + "x  " + f.progress.Text() + "%  " + first +
         " " + f.current1.Text() + " (avg " + f.average1.Text() + ")  " + second + " " +
         f.current2.Text() + " (avg " + f.average2.Text() + ")";
}

// A count's line of the summary; its average is over the samples of its list.
std::string CountSummary(const char* caption, int32_t max, int64_t total, size_t entries) {
  const double average =
      entries == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(entries);
  return SummaryLine(caption, std::to_string(max), average, total);
}

void PrintSummary(const ScanResults& results, const BlerState& state, ErrorRateLayout layout) {
  if (!layout.isDvd) {
    const SampleList& cd = results.cdSamples;
    std::cout << CountSummary("C1", MaxCount(cd, &ScanSample::count1), state.totalC1, cd.size())
              << "\n"
              << CountSummary("C2", MaxCount(cd, &ScanSample::count2), state.totalC2, cd.size())
              << "\n";
    return;
  }
  const SampleList& pi = layout.sameSumInterval ? results.dvdSamples : results.piSamples;
  const SampleList& pif = layout.sameSumInterval ? results.dvdSamples : results.pifSamples;
  const auto pifCount = layout.sameSumInterval ? &ScanSample::count2 : &ScanSample::count1;
  std::cout << CountSummary("PI", MaxCount(pi, &ScanSample::count1), state.totalPi, pi.size())
            << "\n"
            << CountSummary("PIF", MaxCount(pif, pifCount), state.totalPif, pif.size()) << "\n"
            << "Sampling count : " << results.samplingCount << "\n";
}

bool SaveFiles(const BlerOptions& options, const ScanResults& results, ErrorRateLayout layout,
               const RawSettings& settings) {
  bool ok = true;
  if (!options.csv.empty()) ok = Saved(SaveErrorRateCsv(results, layout, options.csv)) && ok;
  if (!options.raw.empty()) {
    ok = Saved(SaveErrorRateRaw(results, layout, settings, options.raw)) && ok;
  }
  return ok;
}

int RunBler(Context& context, const BlerOptions& options) {
  const auto speed = ReadSpeedOption(options.speed);
  if (!speed) return 1;
  if (!BlerThread::SumValid(static_cast<int>(std::clamp<long long>(options.piSum, -1, 40000))) ||
      !BlerThread::SumValid(static_cast<int>(std::clamp<long long>(options.pifSum, -1, 40000)))) {
    std::cerr << BlerThread::kSumRefused << "\n";
    return 1;
  }
  std::optional<ScanRange> range;
  if (!ReadRangeOption(options.range, range)) return 1;

  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  StatusOutput status({.hideEndTexts = true});
  if (!range) range = WholeDiscRange(DetectDiscSize(*dev, &status));
  if (!RangeUsable(range->start, range->end)) return 1;
  const uint8_t kind = DetectDiscKind(*dev);
  if (!DiscLoaded(kind)) return 1;

  const ErrorRateLayout layout{IsDvdKind(kind), options.piSum == options.pifSum};
  const RawSettings settings{speed->text, std::to_string(options.piSum),
                             std::to_string(options.pifSum), range->startText, range->endText};

  ScanResults results;
  ScanFields fields;
  TestParams::ErrorRate params;
  params.device = dev;
  params.isDvd = layout.isDvd;
  params.startLba = range->start;
  params.endLba = range->end;
  params.speed = speed->speed;
  params.piSum = params.piSumSeparate = static_cast<int16_t>(options.piSum);
  params.pifSum = static_cast<int16_t>(options.pifSum);
  fields.Wire(params);
  params.results = &results;
  params.statusBar = &status;

  ProgressLine line(
      fields.progress, [&fields, &layout] { return ProgressText(fields, layout.isDvd); },
      ProgressLine::OffTerminal::kEveryPercent);
  status.ShowAbove(line);
  RedrawDispatcher dispatcher(line);
  StopOnInterrupt interrupts;
  BlerThread thread(params, dispatcher);
  interrupts.Run(thread);
  line.Finish();

  const ScanOutcome& outcome = thread.Outcome();
  const bool scanned = ScanRan(outcome);
  const bool anySamples = !results.cdSamples.empty() || !results.dvdSamples.empty() ||
                          !results.piSamples.empty() || !results.pifSamples.empty();
  const bool saved = scanned || anySamples ? SaveFiles(options, results, layout, settings) : true;

  if (!scanned) return ScanNotRun(outcome);
  PrintSummary(results, thread.State(), layout);
  return ScanEnded(outcome, saved);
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
