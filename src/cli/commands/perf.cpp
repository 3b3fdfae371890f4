// dorvex-cli perf: the performance tests (transfer rate and seek times) from the command line.
// The rate points are printed as they come; the results follow in the form the window shows.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/commands/test_run.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "engines/frame/plain_targets.h"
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

struct Fields {
  TextField progress, startRate, currentRate, endRate, averageRate;
  TextField randomMax, randomAvg, thirdMax, thirdAvg, fullMax, fullAvg, ltlMax, ltlAvg;

  void Wire(TestParams::Performance& p) {
    p.progressDisplay = &progress;
    p.startRateDisplay = &startRate;
    p.currentRateDisplay = &currentRate;
    p.endRateDisplay = &endRate;
    p.averageRateDisplay = &averageRate;
    p.randomMaxDisplay = &randomMax;
    p.randomAvgDisplay = &randomAvg;
    p.oneThirdMaxDisplay = &thirdMax;
    p.oneThirdAvgDisplay = &thirdAvg;
    p.fullMaxDisplay = &fullMax;
    p.fullAvgDisplay = &fullAvg;
    p.ltlMaxDisplay = &ltlMax;
    p.ltlAvgDisplay = &ltlAvg;
  }
};

// Status texts on standard error; on a terminal the progress is one line rewritten in place.
class Console {
 public:
  explicit Console(const Fields& fields) : fields_(fields), terminal_(isatty(STDERR_FILENO) == 1) {}

  void Status(const std::string& text) {
    if (text.empty()) return;
    ClearProgress();
    std::cerr << text << "\n";
  }
  void Point(const ChartPoint& point) {
    ClearProgress();
    std::cout << point.label << "  " << FormatPointRate(point.value) << " X" << std::endl;
  }
  void Progress() {
    if (!terminal_ || fields_.progress.Writes() == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    std::cerr << "\r" << fields_.progress.Text() << "%\x1b[K" << std::flush;
    shown_ = true;
  }
  void ClearProgress() {
    if (shown_) std::cerr << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  static std::string FormatPointRate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
  }

  const Fields& fields_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

class ConsoleStatus final : public StatusBar {
 public:
  explicit ConsoleStatus(Console& console) : console_(console) {}
  void SetStatusText(const std::string& text) override { console_.Status(text); }

 private:
  Console& console_;
};

// The rate curve: printed as it grows, kept for the CSV file.
class PrintedSeries final : public ChartSeries {
 public:
  explicit PrintedSeries(Console& console) : console_(console) {}
  void AddPoint(double value, const std::string& label, Colour colour) override {
    recorded_.AddPoint(value, label, colour);
    console_.Point(recorded_.Points().back());
  }
  void Clear() override { recorded_.Clear(); }
  const std::vector<ChartPoint>& Points() const { return recorded_.Points(); }

 private:
  Console& console_;
  RecordedSeries recorded_;
};

class ConsoleDispatcher final : public Dispatcher {
 public:
  explicit ConsoleDispatcher(Console& console) : console_(console) {}
  void RunOnUiThread(const std::function<void()>& call) override {
    call();
    console_.Progress();
  }
  void Post(std::function<void()> call) override { call(); }

 private:
  Console& console_;
};

void PrintResults(const std::vector<PerfPartOutcome>& outcomes, const Fields& f) {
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
  if (options.range != "auto") {
    std::string error;
    range = ParseScanRange(options.range, error);
    if (!range) {
      std::cerr << error << ".\n";
      return 1;
    }
  }
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;

  Fields fields;
  Console console(fields);
  ConsoleStatus status(console);
  const uint8_t discKind = DetectDiscKind(*dev);
  if (discKind == disc::kNoMedia) {
    std::cerr << "No disc in the drive.\n";
    return 1;
  }
  // A blank disc can only be written: its range is the raw size and the test writes.
  const bool blank = DiscBlank(*dev);
  const bool writeTest = blank || options.write;
  if (!range) {
    const uint32_t size = blank ? DetectDiscRawSize(*dev, &status) : DetectDiscSize(*dev, &status);
    range = ScanRange{0, static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF)), "0",
                      SizeHexText(size)};
  }
  const int64_t end = range->end < 32 ? 0 : PerfRangeEnd(range->end);
  if (range->start >= end) {
    std::cerr << "Test range error !\n";
    return 1;
  }
  if (writeTest && Writes(kind)) {
    if (blank && !options.write) std::cerr << "The disc is blank: the transfer rate is written.\n";
    if (!options.simulate && !options.yes) {
      const DriveRecord* drive = dev->CurrentDrive();
      const std::string name = drive != nullptr ? drive->displayName : std::string("the drive");
      if (!Confirm("This writes the disc in " + name +
                   " to its end and closes it (use --simulate for a test write). Write the "
                   "disc?")) {
        std::cerr << "Nothing written.\n";
        return 1;
      }
    }
  }

  PrintedSeries series(console);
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

  ConsoleDispatcher dispatcher(console);
  StopOnInterrupt interrupts;
  PerfThread thread(params, dispatcher);
  interrupts.Run(thread);
  console.ClearProgress();

  bool saved = true;
  if (!options.csv.empty() && !series.Points().empty()) {
    const FileResult r = SaveRateCurveCsv(series.Points(), options.csv);
    if (!r.ok) {
      std::cerr << r.message << "\n";
      saved = false;
    }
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
  if (!last.empty()) std::cout << last << std::endl;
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
