// dorvex-cli scan atip: the ATIP (CD) or ADIP (DVD) error scan of a recordable disc, along the
// blank groove or while writing the disc, with the live figures on standard error and the
// samples as a CSV file.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands/scan_group.h"
#include "cli/commands/test_run.h"
#include "drive/identify/disc_kind.h"
#include "engines/atip/atip_reports.h"
#include "engines/atip/atip_thread.h"
#include "engines/frame/plain_targets.h"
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

struct Fields {
  TextField current1, current2, average1, average2, total1, total2;
  TextField position, speed, speedKb, progress;

  void Wire(TestParams::Atip& params) {
    params.currentDisplay1 = &current1;
    params.currentDisplay2 = &current2;
    params.averageDisplay1 = &average1;
    params.averageDisplay2 = &average2;
    params.totalDisplay1 = &total1;
    params.totalDisplay2 = &total2;
    params.positionDisplay = &position;
    params.speedDisplay = &speed;
    params.speedKbDisplay = &speedKb;
    params.progressDisplay = &progress;
  }
};

// The live figures on standard error: on a terminal one line rewritten in place, otherwise a
// line for every whole per cent. Status texts go on lines of their own.
class ProgressLine {
 public:
  ProgressLine(const Fields& fields, bool dvd)
      : f_(fields), dvd_(dvd), terminal_(isatty(STDERR_FILENO) == 1) {}

  void Status(const std::string& text) {
    if (text.empty() || text == "Done." || text == "Cancelled.") return;
    Clear();
    std::cerr << text << "\n";
  }

  void Update() {
    if (f_.progress.Writes() == 0) return;
    if (terminal_) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastDrawn_ < std::chrono::milliseconds(100)) return;
      lastDrawn_ = now;
      std::cerr << "\r" << Line() << "\x1b[K" << std::flush;
      shown_ = true;
    } else {
      const int percent = static_cast<int>(std::strtod(f_.progress.Text().c_str(), nullptr));
      if (percent == lastPercent_) return;
      lastPercent_ = percent;
      std::cerr << Line() << "\n";
    }
  }

  void Finish() {
    if (terminal_ && shown_) std::cerr << "\r" << Line() << "\x1b[K\n";
    shown_ = false;
  }

 private:
  std::string Line() const {
    return f_.position.Text() + "  " + f_.speed.Text() + "x  " + f_.progress.Text() + "%  " +
           (dvd_ ? "ADER " : "ATER ") + f_.current1.Text() + "% (avg " + f_.average1.Text() +
           ")  Cont. " + f_.current2.Text() + " (avg " + f_.average2.Text() + ")";
  }
  void Clear() {
    if (terminal_ && shown_) std::cerr << "\r\x1b[K";
    shown_ = false;
  }

  const Fields& f_;
  bool dvd_;
  bool terminal_;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

class StatusLine final : public StatusBar {
 public:
  explicit StatusLine(ProgressLine*& progress) : progress_(progress) {}
  void SetStatusText(const std::string& text) override {
    if (progress_ != nullptr) {
      progress_->Status(text);
    } else if (!text.empty()) {
      std::cerr << text << "\n";
    }
  }

 private:
  ProgressLine*& progress_;
};

// Runs every report call inline on the scan's thread, then redraws the progress line.
class LineDispatcher final : public Dispatcher {
 public:
  explicit LineDispatcher(ProgressLine& progress) : progress_(progress) {}
  void RunOnUiThread(const std::function<void()>& call) override {
    call();
    progress_.Update();
  }
  void Post(std::function<void()> call) override { call(); }

 private:
  ProgressLine& progress_;
};

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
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
  const char* name = dvd ? "ADER" : "ATER";
  std::cout << name << " Max= " << FormatRate(MaxPercent(samples))
            << " % , Average= " << FormatAverage(state.averageErrors)
            << " , Total= " << state.totalErrors << "\n"
            << "Cont. " << name << " Max= " << MaxCount(samples, &ScanSample::count2)
            << " , Average= " << FormatAverage(state.averageContinuous)
            << " , Total= " << state.totalContinuous << "\n"
            << "Samples : " << samples.size() << "\n";
}

int RunAtip(Context& context, const AtipOptions& options) {
  const auto speed = ParseScanSpeed(options.speed);
  if (!speed) {
    std::cerr << "Speed \"" << options.speed << "\": give max or a number of X (1 or more).\n";
    return 1;
  }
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

  ProgressLine* progress = nullptr;
  StatusLine status(progress);
  if (!range) {
    const uint32_t size = DetectDiscRawSize(*dev, &status);
    range = ScanRange{0, static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF)), "0",
                      SizeHexText(size)};
  }
  if (range->start >= range->end) {
    std::cerr << "Test range error !\n";
    return 1;
  }
  const uint8_t kind = DetectDiscKind(*dev);
  if (kind == disc::kNoMedia) {
    std::cerr << "No disc in the drive.\n";
    return 1;
  }
  const bool dvd = IsDvdKind(kind);
  if (options.write && !options.yes) {
    const DriveRecord* drive = dev->CurrentDrive();
    const std::string name = drive != nullptr ? drive->displayName : std::string("the drive");
    if (!Confirm("This writes the " + TrimRight(DiscKindName(kind)) + " in " + name +
                 " from its next writable address and closes it. Write the disc?")) {
      std::cerr << "Nothing written.\n";
      return 1;
    }
  }

  ScanResults results;
  Fields fields;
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

  ProgressLine line(fields, dvd);
  progress = &line;
  LineDispatcher dispatcher(line);
  StopOnInterrupt interrupts;
  AtipThread thread(params, dispatcher);
  interrupts.Run(thread);
  line.Finish();

  const ScanOutcome& outcome = thread.Outcome();
  const bool scanned = outcome.end == ScanEnd::kDone || outcome.end == ScanEnd::kCancelled;
  bool saved = true;
  if (!options.csv.empty() && (scanned || !results.atipSamples.empty())) {
    const FileResult r = SaveAtipCsv(results, options.csv);
    if (!r.ok) {
      std::cerr << r.message << "\n";
      saved = false;
    }
  }
  if (!scanned) {
    if (!results.atipSamples.empty()) PrintSummary(results, thread.State(), dvd);
    std::cerr << (outcome.reason.empty() ? "The scan did not run." : outcome.reason) << "\n";
    return 1;
  }
  PrintSummary(results, thread.State(), dvd);
  const bool cancelled = outcome.end == ScanEnd::kCancelled;
  std::cout << (cancelled ? "Cancelled." : "Done.") << std::endl;
  if (!saved) return 1;
  return cancelled ? 130 : 0;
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
