// dorvex-cli scan atip: the ATIP (CD) or ADIP (DVD) error scan of a recordable disc, along the
// blank groove or while writing the disc, with the live figures on standard error and the
// samples as a CSV file.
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
#include "cli/row_output.h"
#include "drive/identify/disc_kind.h"
#include "engines/atip/atip_reports.h"
#include "engines/atip/atip_thread.h"
#include "engines/frame/plain_targets.h"
#include "engines/frame/scan_fields.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/range_text.h"
#include "engines/results/atip_csv.h"
#include "engines/results/summary.h"
#include "system/text.h"

namespace dorvex::cli {
namespace {

struct AtipOptions {
  bool write = false;
  bool yes = false;
  std::string speed = "max";
  std::string range = "auto";
  std::string csv;
};

// The live figures: position, speed, per cent, the error percentage and the continuous errors
// with their averages.
std::string ProgressText(const ScanFields& f, bool dvd) {
  return f.position.Text() + "  " + f.speed.Text() + "x  " + f.progress.Text() + "%  " +
         (dvd ? "ADER " : "ATER ") + f.current1.Text() + "% (avg " + f.average1.Text() +
         ")  Cont. " + f.current2.Text() + " (avg " + f.average2.Text() + ")";
}

// The largest error percentage of the samples (errors x 100 / units), as the window shows it
// after a scan.
double MaxPercent(const SampleList& samples) {
  double best = 0.0;
  for (const ScanSample& s : samples) best = std::max(best, AtipErrorPercent(s.count1, s.count3));
  return best;
}

void PrintSummary(const ScanResults& results, const AtipState& state, bool dvd) {
  const SampleList& samples = results.atipSamples;
  const std::string name = dvd ? "ADER" : "ATER";
  std::cout << SummaryLine(name, FormatRate(MaxPercent(samples)) + " %", state.averageErrors,
                           state.totalErrors)
            << "\n"
            << SummaryLine("Cont. " + name, std::to_string(MaxCount(samples, &ScanSample::count2)),
                           state.averageContinuous, state.totalContinuous)
            << "\n"
            << "Samples : " << samples.size() << "\n";
}

int RunAtip(Context& context, const AtipOptions& options) {
  const auto speed = ReadSpeedOption(options.speed);
  if (!speed) return 1;
  std::optional<ScanRange> range;
  if (!ReadRangeOption(options.range, range)) return 1;

  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  StatusOutput status({.hideEndTexts = true});
  if (!range) range = WholeDiscRange(DetectDiscRawSize(*dev, &status));
  if (!RangeUsable(range->start, range->end)) return 1;
  const uint8_t kind = DetectDiscKind(*dev);
  if (!DiscLoaded(kind)) return 1;
  const bool dvd = IsDvdKind(kind);
  if (options.write && !options.yes &&
      !ConfirmWrite("This writes the " + Unpadded(DiscKindName(kind)) + " in " + DriveName(*dev) +
                    " from its next writable address and closes it. Write the disc?")) {
    return 1;
  }

  ScanResults results;
  ScanFields fields;
  TestParams::Atip params;
  params.device = dev;
  params.isDvd = dvd;
  params.writeFirst = options.write;
  params.startLba = range->start;
  params.endLba = range->end;
  params.speed = speed->speed;
  fields.Wire(params);
  params.results = &results;
  params.statusBar = &status;

  ProgressLine line(
      fields.progress, [&fields, dvd] { return ProgressText(fields, dvd); },
      ProgressLine::OffTerminal::kEveryPercent);
  status.ShowAbove(line);
  RedrawDispatcher dispatcher(line);
  StopOnInterrupt interrupts;
  AtipThread thread(params, dispatcher);
  interrupts.Run(thread);
  line.Finish();

  const ScanOutcome& outcome = thread.Outcome();
  const bool scanned = ScanRan(outcome);
  bool saved = true;
  if (!options.csv.empty() && (scanned || !results.atipSamples.empty())) {
    saved = Saved(SaveAtipCsv(results, options.csv));
  }
  if (!scanned) {
    if (!results.atipSamples.empty()) PrintSummary(results, thread.State(), dvd);
    return ScanNotRun(outcome);
  }
  PrintSummary(results, thread.State(), dvd);
  return ScanEnded(outcome, saved);
}

std::function<int(Context&)> SetUpAtip(CLI::App& app) {
  auto options = std::make_shared<AtipOptions>();
  app.add_flag("--write", options->write,
               "Write the disc from its next writable address (and close it) while scanning");
  app.add_flag("--yes", options->yes, "Write without asking for confirmation");
  app.add_option("--speed", options->speed, "Scan speed: max, or a number of X")
      ->type_name("max|N");
  app.add_option("--range", options->range,
                 "Range: auto (the raw size), or START-END as hexadecimal LBAs or m:s:f")
      ->type_name("auto|START-END");
  app.add_option("--csv", options->csv, "Save the samples as comma-separated values")
      ->type_name("FILE");
  return [options](Context& context) { return RunAtip(context, *options); };
}

const RegisterScanCommand kAtip{
    {"atip", "ATIP (CD) or ADIP (DVD) error rates of a recordable disc's groove", SetUpAtip}};

}  // namespace
}  // namespace dorvex::cli
