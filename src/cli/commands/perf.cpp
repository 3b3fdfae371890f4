// dorvex-cli perf: the performance tests (transfer rate and seek times) from the command line.
// The rate points are printed as they come; the results follow in the form the window shows.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/commands/test_options.h"
#include "cli/commands/test_run.h"
#include "cli/console/progress_line.h"
#include "cli/console/redraw_dispatcher.h"
#include "cli/console/status_output.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "engines/frame/plain_targets.h"
#include "engines/perf/perf_fields.h"
#include "engines/perf/perf_thread.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/disc_size.h"
#include "engines/range/range_text.h"
#include "engines/results/atip_csv.h"

namespace dorvex::cli {
namespace {

struct PerfOptions {
  std::string test;
  bool write = false;
  bool simulate = false;
  bool yes = false;
  std::string range = "auto";
  std::string csv;
};

const std::map<std::string, int32_t>& TestKinds() {
  static const std::map<std::string, int32_t> kinds = {
      {"rate", perf::kTransferRate}, {"seek", perf::kAllSeeks}, {"full", perf::kFullStroke},
      {"third", perf::kOneThird},    {"random", perf::kRandom}, {"ltl", perf::kLayerJump},
      {"all", perf::kAll},
  };
  return kinds;
}

bool Writes(int32_t kind) {
  return kind == perf::kAll || kind == perf::kTransferRate;
}

std::string FormatPointRate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The rate curve: printed as it grows, kept for the CSV file.
class PrintedSeries final : public ChartSeries {
 public:
  explicit PrintedSeries(ProgressLine& line) : line_(line) {}
  void AddPoint(double value, const std::string& label, Colour colour) override {
    recorded_.AddPoint(value, label, colour);
    const ChartPoint& point = recorded_.Points().back();
    line_.Clear();
    std::cout << point.label << "  " << FormatPointRate(point.value) << " X" << std::endl;
  }
  void Clear() override { recorded_.Clear(); }
  const std::vector<ChartPoint>& Points() const { return recorded_.Points(); }

 private:
  ProgressLine& line_;
  RecordedSeries recorded_;
};

void PrintResults(const std::vector<PerfPartOutcome>& outcomes, const PerfFields& f) {
  for (const PerfPartOutcome& o : outcomes) {
    if (o.end != ScanEnd::kDone) continue;
    switch (o.part) {
      case PerfPart::kTransferRate:
        std::cout << "Transfer rate : Start " << f.startRate.Text() << " X , End "
                  << f.endRate.Text() << " X , Average " << f.averageRate.Text() << " X\n";
        break;
      case PerfPart::kFullStroke:
        std::cout << "Full stroke : Average " << f.fullAvg.Text() << " ms , Maximum "
                  << f.fullMax.Text() << " ms\n";
        break;
      case PerfPart::kOneThird:
        std::cout << "1/3 stroke : Average " << f.thirdAvg.Text() << " ms , Maximum "
                  << f.thirdMax.Text() << " ms\n";
        break;
      case PerfPart::kRandom:
        std::cout << "Random : Average " << f.randomAvg.Text() << " ms , Maximum "
                  << f.randomMax.Text() << " ms\n";
        break;
      case PerfPart::kLayerJump:
        std::cout << "LTL random : Average " << f.ltlAvg.Text() << " ms , Maximum "
                  << f.ltlMax.Text() << " ms\n";
        break;
    }
  }
}

int RunPerf(Context& context, const PerfOptions& options) {
  const int32_t kind = TestKinds().at(options.test);
  std::optional<ScanRange> range;
  if (!ReadRangeOption(options.range, range)) return 1;
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  PerfFields fields;
  // Off a terminal only the texts show: the points give the progress of the rate test.
  ProgressLine line(
      fields.progress, [&fields] { return fields.progress.Text() + "%"; },
      ProgressLine::OffTerminal::kNothing);
  // The seek tests each end with "Done.": it shows once.
  StatusOutput status({.hideRepeats = true});
  status.ShowAbove(line);
  const uint8_t discKind = DetectDiscKind(*dev);
  if (!DiscLoaded(discKind)) return 1;
  // A blank disc can only be written: its range is the raw size and the test writes.
  const bool blank = DiscBlank(*dev);
  const bool writeTest = blank || options.write;
  if (!range) {
    range =
        WholeDiscRange(blank ? DetectDiscRawSize(*dev, &status) : DetectDiscSize(*dev, &status));
  }
  const int64_t end = range->end < 32 ? 0 : PerfRangeEnd(range->end);
  if (!RangeUsable(range->start, end)) return 1;
  if (writeTest && Writes(kind)) {
    if (blank && !options.write) std::cerr << "The disc is blank: the transfer rate is written.\n";
    if (!options.simulate && !options.yes &&
        !ConfirmWrite("This writes the disc in " + DriveName(*dev) +
                      " to its end and closes it (use --simulate for a test write). Write the "
                      "disc?")) {
      return 1;
    }
  }

  PrintedSeries series(line);
  TestParams::Performance params;
  params.device = dev;
  params.isDvd = IsDvdKind(discKind);
  params.writeTest = writeTest;
  params.simulation = options.simulate;
  params.testKind = kind;
  params.startLba = range->start;
  params.endLba = static_cast<int32_t>(end);
  fields.Wire(params);
  params.series = &series;
  params.statusBar = &status;

  RedrawDispatcher dispatcher(line);
  StopOnInterrupt interrupts;
  PerfThread thread(params, dispatcher);
  interrupts.Run(thread);
  line.Clear();

  bool saved = true;
  if (!options.csv.empty() && !series.Points().empty()) {
    saved = Saved(SaveRateCurveCsv(series.Points(), options.csv));
  }
  const std::vector<PerfPartOutcome>& outcomes = thread.Outcomes();
  if (outcomes.empty()) {
    if (!thread.Refusal().empty()) std::cerr << thread.Refusal() << "\n";
    return 1;
  }
  PrintResults(outcomes, fields);
  bool failed = false;
  bool cancelled = false;
  std::string last;
  for (const PerfPartOutcome& o : outcomes) {
    failed = failed || o.end == ScanEnd::kFailed;
    cancelled = cancelled || o.end == ScanEnd::kCancelled;
    if (o.end != ScanEnd::kNotRun && !o.message.empty()) last = o.message;
  }
  // A curve that was not saved is not done.
  if (!last.empty() && (saved || last != "Done.")) std::cout << last << std::endl;
  if (failed || !saved) return 1;
  return cancelled ? 130 : 0;
}

std::function<int(Context&)> SetUpPerf(CLI::App& app) {
  auto options = std::make_shared<PerfOptions>();
  std::vector<std::string> names;
  for (const auto& [name, kind] : TestKinds()) names.push_back(name);
  app.add_option("test", options->test,
                 "rate: transfer rate; seek: all four seek tests; full, third, random, ltl: one "
                 "seek test; all: transfer rate, then full, 1/3 and random seeks")
      ->required()
      ->check(CLI::IsMember(names));
  app.add_flag("--write", options->write,
               "Measure the transfer rate by writing the disc (a blank disc is always written)");
  app.add_flag("--simulate", options->simulate,
               "Write with the drive's test write: nothing is "
               "recorded");
  app.add_flag("--yes", options->yes, "Write without asking for confirmation");
  app.add_option("--range", options->range,
                 "Range: auto (the disc's size), or START-END as hexadecimal LBAs or m:s:f")
      ->type_name("auto|START-END");
  app.add_option("--csv", options->csv, "Save the transfer-rate curve as label,rate lines")
      ->type_name("FILE");
  return [options](Context& context) { return RunPerf(context, *options); };
}

const RegisterCommand kPerf{
    {"perf", "Transfer rate and seek times of the drive with the loaded disc", SetUpPerf}};

}  // namespace
}  // namespace dorvex::cli
