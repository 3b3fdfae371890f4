// dorvex-cli perf: the performance tests (transfer rate and seek times) from the command line.
// The rate points are printed as they come; the results follow in the form the window shows.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/commands/test_options.h"
#include "cli/commands/test_run.h"
#include "cli/console/console_follower.h"
#include "cli/console/progress_line.h"
#include "cli/console/status_output.h"
#include "cli/json/json_document.h"
#include "cli/json/progress_json.h"
#include "cli/json/test_document.h"
#include "cli/options.h"
#include "engines/results/atip_csv.h"
#include "engines/session/test_session.h"

namespace dorvex::cli {
namespace {

// test holds one of the TestKinds names. range keeps "auto", meaning the disc's size, unless
// given. An empty csv means no curve file is written.
struct PerfOptions {
  std::string test;
  bool write = false;
  bool simulate = false;
  bool yes = false;
  std::string range = "auto";
  std::string csv;
};

// The map is built on the first call. Its keys are in alphabetical order, which is also the order
// of the choices SetUpPerf offers.
const std::map<std::string, PerfTestKind>& TestKinds() {
  static const std::map<std::string, PerfTestKind> kinds = {
      {"rate", PerfTestKind::kTransferRate}, {"seek", PerfTestKind::kAllSeeks},
      {"full", PerfTestKind::kFullStroke},   {"third", PerfTestKind::kOneThird},
      {"random", PerfTestKind::kRandom},     {"ltl", PerfTestKind::kLayerJump},
      {"all", PerfTestKind::kAll},
  };
  return kinds;
}

// The transfer-rate part runs only for "rate" and "all"; "seek" and the single seek tests leave it
// out.
bool IncludesRate(PerfTestKind kind) {
  return kind == PerfTestKind::kAll || kind == PerfTestKind::kTransferRate;
}

// Formats with one decimal; for example, 12.34 gives "12.3".
std::string FormatPointRate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The rate curve, printed as it grows (each board says how far it had grown when it was
// published): as text on standard output, or as JSON lines on standard error with
// --progress=json; not at all with --json alone (the document holds it).
class PointPrinter {
 public:
  // session and line are held by reference and must outlive the printer, while the output options
  // are copied.
  PointPrinter(const TestSession& session, ProgressLine& line, const OutputOptions& output)
      : session_(session), line_(line), output_(output) {}
  // printed_ counts the points already printed. Each call continues from there up to upTo, capped
  // at the number stored, so nothing prints twice. For example, with printed_ 3, upTo 7 and 5
  // points stored, points 3 and 4 print and printed_ ends at 5.
  void PrintNew(size_t upTo) {
    const SampleStore<RatePoint>& points = session_.Results()->ratePoints;
    for (; printed_ < std::min(upTo, points.size()); ++printed_) {
      const RatePoint& point = points[printed_];
      if (output_.progressJson) {
        std::cerr << RatePointJson(point) << std::endl;
      } else if (!output_.json) {
        // The progress line is cleared first so the point gets a line of its own.
        line_.Clear();
        std::cout << point.label << "  " << FormatPointRate(point.rate) << " X" << std::endl;
      }
    }
  }

 private:
  const TestSession& session_;
  ProgressLine& line_;
  OutputOptions output_;
  size_t printed_ = 0;
};

// Supplies the part names used in the JSON document; values outside the enum give an empty string.
const char* PartName(PerfPart part) {
  switch (part) {
    case PerfPart::kTransferRate:
      return "transfer rate";
    case PerfPart::kFullStroke:
      return "full stroke";
    case PerfPart::kOneThird:
      return "1/3 stroke";
    case PerfPart::kRandom:
      return "random";
    case PerfPart::kLayerJump:
      return "LTL random";
  }
  return "";
}

// The results as a document: how each part ended, the figures of those done (rates in X,
// times in ms), the rate curve and the file written.
void PrintPerfDocument(AtapiDevice& dev, const TestOutcome& outcome, const Figures& figures,
                       const std::vector<RatePoint>& points, const std::string& written,
                       bool saved) {
  // The document starts with the test's end and reason. Then comes one object per part, holding
  // its end, any message, and figures only if the part is done.
  JsonWriter json = StartTestDocument("perf", dev, outcome.end, outcome.reason);
  // value reads the number behind one display entry of the figures.
  const auto value = [&figures](Display d) { return figures[d].value; };
  json.Key("parts").BeginArray();
  for (const PerfPartOutcome& o : outcome.perfParts) {
    json.BeginObject().Member("part", PartName(o.part)).Member("end", ScanEndName(o.end));
    if (!o.message.empty()) json.Member("message", o.message);
    if (o.end == ScanEnd::kDone) {
      // All four seek parts share the member names averageMs and maximumMs, each reading its own
      // pair of display entries.
      const auto seek = [&json, &value](Display average, Display maximum) {
        json.Member("averageMs", value(average)).Member("maximumMs", value(maximum));
      };
      switch (o.part) {
        case PerfPart::kTransferRate:
          json.Member("startX", value(Display::kStartRate))
              .Member("endX", value(Display::kEndRate))
              .Member("averageX", value(Display::kAverageRate));
          break;
        case PerfPart::kFullStroke:
          seek(Display::kFullAvg, Display::kFullMax);
          break;
        case PerfPart::kOneThird:
          seek(Display::kThirdAvg, Display::kThirdMax);
          break;
        case PerfPart::kRandom:
          seek(Display::kRandomAvg, Display::kRandomMax);
          break;
        case PerfPart::kLayerJump:
          seek(Display::kLtlAvg, Display::kLtlMax);
          break;
      }
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("ratePoints").BeginArray();
  for (const RatePoint& p : points) {
    json.BeginObject().Member("label", p.label).Member("rate", p.rate).EndObject();
  }
  json.EndArray();
  std::vector<std::filesystem::path> files;
  // The file list stays empty unless a curve file was actually written. The saved flag is passed
  // on separately.
  if (!written.empty()) files.emplace_back(written);
  WriteFiles(json, files, saved);
  PrintDocument(json);
}

// Writes one line per part that is done; a part that failed, was cancelled or did not run gets no
// line.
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

// 1 when a part failed or the curve was not saved, 130 when cancelled, else 0.
int ExitStatus(const TestOutcome& outcome, bool saved) {
  // A failure or an unsaved curve outranks a cancel, so a cancelled test whose curve could not be
  // saved exits 1, not 130.
  if (outcome.end == TestEnd::kFailed || !saved) return 1;
  return outcome.end == TestEnd::kCancelled ? 130 : 0;
}

int RunPerf(Context& context, const PerfOptions& options) {
  TestRequest request;
  request.kind = TestKind::kPerformance;
  // at() throws for a name that is not in the table.
  request.perfKind = TestKinds().at(options.test);
  // --range is refused whenever the transfer-rate part is included, before the range is parsed or
  // the drive is touched. For example, "--test all --range 0-1000" exits 1.
  if (options.range != "auto" && IncludesRate(request.perfKind)) {
    std::cerr << "The transfer rate always runs over the whole disc: --range applies to the seek "
                 "tests (seek, full, third, random, ltl) only.\n";
    return 1;
  }
  request.writeTest = options.write;
  request.simulation = options.simulate;
  // A range that cannot be read ends the command with exit 1 before any drive is selected.
  if (!ReadRangeOption(options.range, request.range)) return 1;
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  // The seek tests each end with "Done.": it shows once.
  StopOnInterrupt interrupts;
  const OutputOptions output = context.Output();
  // With --progress=json the status lines go out as JSON.
  StatusOutput status({.hideRepeats = true, .json = output.progressJson});
  const std::optional<PreparedTest> test =
      PrepareOrRefuse("perf", *dev, request, status, output.json);
  // When preparation is refused, NotPrepared supplies the exit status.
  if (!test) return NotPrepared();
  // The write warnings concern only a write test that includes the transfer-rate part. A blank
  // disc is written even without --write, and the user is told so.
  if (test->writeTest && IncludesRate(request.perfKind)) {
    if (test->blank && !options.write) {
      std::cerr << "The disc is blank: the transfer rate is written.\n";
    }
    // When the test writes the disc and --yes was not given, the user must confirm. A refusal ends
    // the command as a refused preparation.
    if (test->writesDisc && !options.yes &&
        !ConfirmWrite("This writes the disc in " + DriveName(*dev) +
                      " to its end and closes it (use --simulate for a test write). Write the "
                      "disc?")) {
      return NotPrepared();
    }
  }

  // Off a terminal only the texts show: the points give the progress of the rate test.
  ProgressLine line([](const Figures& f) { return FigureText(f[Display::kProgress]) + "%"; },
                    ProgressLine::OffTerminal::kNothing, output.progressJson);
  // The progress line stays below the status texts.
  status.ShowAbove(line);
  // points stays empty until the session exists, but the follower's callback dereferences it. It
  // must therefore be emplaced before interrupts.Run starts passing boards to the follower.
  std::optional<PointPrinter> points;
  ConsoleFollower follower(
      status, line, [&points](const TestEvent& board) { points->PrintNew(board.ratePoints); });
  TestSession session(*dev, nullptr, SessionEvents::kEveryBoard);
  JournalTests(session, *dev);
  points.emplace(session, line, output);
  interrupts.Run(session, *test, follower);
  // The progress line is cleared before any results print.
  line.Clear();

  const TestOutcome& outcome = session.Outcome();
  bool saved = true;
  // The curve is saved only when a file was named and the outcome says its results are to be
  // saved. Otherwise saved stays true and does not affect the exit status.
  if (!options.csv.empty() && outcome.saveResults) {
    saved = Saved(SaveRateCurveCsv(session.Results()->ratePoints.Snapshot(), options.csv));
  }
  // Receives whether a file was asked for and whether the results were actually saved.
  ForgetJournalWhenSaved(session, !options.csv.empty(), outcome.saveResults && saved);
  const std::vector<PerfPartOutcome>& parts = outcome.perfParts;
  if (output.json) {
    // The file name goes into the document only when the file was actually written; an empty
    // string leaves the file list empty.
    const bool written = !options.csv.empty() && outcome.saveResults && saved;
    PrintPerfDocument(*dev, outcome, session.CurrentFigures(),
                      session.Results()->ratePoints.Snapshot(),
                      written ? options.csv : std::string(), saved);
    // With JSON output, a run with no parts or a failed run exits 1. The reason also goes to
    // standard error, unless it is empty or the status output already showed it.
    if (parts.empty() || outcome.end == TestEnd::kFailed) {
      if (!outcome.reason.empty() && !status.Shown(outcome.reason)) {
        std::cerr << outcome.reason << "\n";
      }
      return 1;
    }
    return ExitStatus(outcome, saved);
  }
  // With no parts, nothing was measured: only the reason, if any, is printed.
  if (parts.empty()) {
    if (!outcome.reason.empty()) std::cerr << outcome.reason << "\n";
    return 1;
  }
  PrintResults(parts, session.CurrentFigures());
  // last ends at the last part that ran and has a message. That message follows the figures.
  const PerfPartOutcome* last = nullptr;
  for (const PerfPartOutcome& o : parts) {
    if (o.end != ScanEnd::kNotRun && !o.message.empty()) last = &o;
  }
  if (outcome.end == TestEnd::kFailed) {
    // The reason of a failure goes with the other errors, once.
    if (!status.Shown(outcome.reason)) std::cerr << outcome.reason << "\n";
    return 1;
  }
  // A curve that was not saved is not done.
  if (last != nullptr && (saved || last->end != ScanEnd::kDone)) {
    // For example, if the curve failed to save and the last message comes from the rate part that
    // is done, the message is withheld. A part that ended otherwise still shows its message.
    std::cout << last->message << std::endl;
  }
  return ExitStatus(outcome, saved);
}

// The options are shared with the returned function, which runs after parsing has filled them.
std::function<int(Context&)> SetUpPerf(CLI::App& app) {
  OptionAdder add(app);
  auto options = std::make_shared<PerfOptions>();
  std::vector<std::string> names;
  // The choices come from the map keys in alphabetical order: all, full, ltl, random, rate, seek,
  // third.
  for (const auto& [name, kind] : TestKinds()) names.push_back(name);
  add.Option("test", options->test,
             "rate: transfer rate; seek: all four seek tests; full, third, random, ltl: one "
             "seek test; all: transfer rate, then full, 1/3 and random seeks")
      .Required()
      .Choices(names);
  add.Flag("--write", options->write,
           "Measure the transfer rate by writing the disc (a blank disc is always written)");
  add.Flag("--simulate", options->simulate,
           "Write with the drive's test write: nothing is "
           "recorded");
  add.Flag("--yes", options->yes, "Write without asking for confirmation");
  add.Option("--range", options->range,
             "Range: auto (the disc's size), or START-END as hexadecimal LBAs or m:s:f")
      .TypeName("auto|START-END");
  add.Option("--csv", options->csv, "Save the transfer-rate curve as label,rate lines")
      .TypeName("FILE");
  return [options](Context& context) { return RunPerf(context, *options); };
}

// Registered with JSON output and JSON progress output.
const RegisterCommand kPerf{{"perf",
                             "Transfer rate and seek times of the drive with the loaded disc",
                             SetUpPerf, Outputs::kJsonAndProgress}};

}  // namespace
}  // namespace dorvex::cli
