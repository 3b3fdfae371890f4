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
#include "cli/console/console_listener.h"
#include "cli/console/progress_line.h"
#include "cli/console/status_output.h"
#include "engines/results/atip_csv.h"
#include "engines/session/test_session.h"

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

const std::map<std::string, PerfTestKind>& TestKinds() {
  static const std::map<std::string, PerfTestKind> kinds = {
      {"rate", PerfTestKind::kTransferRate}, {"seek", PerfTestKind::kAllSeeks},
      {"full", PerfTestKind::kFullStroke},   {"third", PerfTestKind::kOneThird},
      {"random", PerfTestKind::kRandom},     {"ltl", PerfTestKind::kLayerJump},
      {"all", PerfTestKind::kAll},
  };
  return kinds;
}

bool IncludesRate(PerfTestKind kind) {
  return kind == PerfTestKind::kAll || kind == PerfTestKind::kTransferRate;
}

std::string FormatPointRate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The rate curve, printed as it grows.
class PointPrinter {
 public:
  PointPrinter(const TestSession& session, ProgressLine& line) : session_(session), line_(line) {}
  void PrintNew() {
    const SampleStore<RatePoint>& points = session_.Results()->ratePoints;
    for (; printed_ < points.size(); ++printed_) {
      const RatePoint& point = points[printed_];
      line_.Clear();
      std::cout << point.label << "  " << FormatPointRate(point.rate) << " X" << std::endl;
    }
  }

 private:
  const TestSession& session_;
  ProgressLine& line_;
  size_t printed_ = 0;
};

void PrintResults(const std::vector<PerfPartOutcome>& outcomes, const Figures& figures) {
  const auto text = [&figures](Display d) { return FigureText(figures[d]); };
  for (const PerfPartOutcome& o : outcomes) {
    if (o.end != ScanEnd::kDone) continue;
    switch (o.part) {
      case PerfPart::kTransferRate:
        std::cout << "Transfer rate : Start " << text(Display::kStartRate) << " X , End "
                  << text(Display::kEndRate) << " X , Average " << text(Display::kAverageRate)
                  << " X\n";
        break;
      case PerfPart::kFullStroke:
        std::cout << "Full stroke : Average " << text(Display::kFullAvg) << " ms , Maximum "
                  << text(Display::kFullMax) << " ms\n";
        break;
      case PerfPart::kOneThird:
        std::cout << "1/3 stroke : Average " << text(Display::kThirdAvg) << " ms , Maximum "
                  << text(Display::kThirdMax) << " ms\n";
        break;
      case PerfPart::kRandom:
        std::cout << "Random : Average " << text(Display::kRandomAvg) << " ms , Maximum "
                  << text(Display::kRandomMax) << " ms\n";
        break;
      case PerfPart::kLayerJump:
        std::cout << "LTL random : Average " << text(Display::kLtlAvg) << " ms , Maximum "
                  << text(Display::kLtlMax) << " ms\n";
        break;
    }
  }
}

int RunPerf(Context& context, const PerfOptions& options) {
  TestRequest request;
  request.kind = TestKind::kPerformance;
  request.perfKind = TestKinds().at(options.test);
  if (options.range != "auto" && IncludesRate(request.perfKind)) {
    std::cerr << "The transfer rate always runs over the whole disc: --range applies to the seek "
                 "tests (seek, full, third, random, ltl) only.\n";
    return 1;
  }
  request.writeTest = options.write;
  request.simulation = options.simulate;
  if (!ReadRangeOption(options.range, request.range)) return 1;
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  // The seek tests each end with "Done.": it shows once.
  StatusOutput status({.hideRepeats = true});
  const std::optional<PreparedTest> test = PrepareOnConsole(*dev, request, status);
  if (!test) return 1;
  if (test->writeTest && IncludesRate(request.perfKind)) {
    if (test->blank && !options.write) {
      std::cerr << "The disc is blank: the transfer rate is written.\n";
    }
    if (test->writesDisc && !options.yes &&
        !ConfirmWrite("This writes the disc in " + DriveName(*dev) +
                      " to its end and closes it (use --simulate for a test write). Write the "
                      "disc?")) {
      return 1;
    }
  }

  // Off a terminal only the texts show: the points give the progress of the rate test.
  ProgressLine line([](const Figures& f) { return FigureText(f[Display::kProgress]) + "%"; },
                    ProgressLine::OffTerminal::kNothing);
  status.ShowAbove(line);
  std::optional<PointPrinter> points;
  ConsoleListener listener(status, line, [&points](const Figures&) { points->PrintNew(); });
  TestSession session(*dev, &listener);
  JournalTests(session, *dev);
  points.emplace(session, line);
  StopOnInterrupt interrupts;
  interrupts.Run(session, *test);
  line.Clear();

  const TestOutcome& outcome = session.Outcome();
  bool saved = true;
  if (!options.csv.empty() && outcome.saveResults) {
    saved = Saved(SaveRateCurveCsv(session.Results()->ratePoints.Snapshot(), options.csv));
  }
  ForgetJournalWhenSaved(session, !options.csv.empty(), outcome.saveResults && saved);
  const std::vector<PerfPartOutcome>& parts = outcome.perfParts;
  if (parts.empty()) {
    if (!outcome.reason.empty()) std::cerr << outcome.reason << "\n";
    return 1;
  }
  PrintResults(parts, session.CurrentFigures());
  std::string last;
  for (const PerfPartOutcome& o : parts) {
    if (o.end != ScanEnd::kNotRun && !o.message.empty()) last = o.message;
  }
  if (outcome.end == TestEnd::kFailed) {
    // The reason of a failure goes with the other errors, once.
    if (!status.Shown(outcome.reason)) std::cerr << outcome.reason << "\n";
    return 1;
  }
  // A curve that was not saved is not done.
  if (!last.empty() && (saved || last != "Done.")) std::cout << last << std::endl;
  if (!saved) return 1;
  return outcome.end == TestEnd::kCancelled ? 130 : 0;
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
