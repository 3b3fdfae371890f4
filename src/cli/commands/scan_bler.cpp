// dorvex-cli scan bler: the error-rate scan (C1/C2 of a CD, PI/PIF of a DVD) from the command
// line, with the live figures on standard error and the results as CSV and RAW files.
#include <pthread.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>

#include "cli/commands/scan_group.h"
#include "drive/identify/disc_kind.h"
#include "engines/bler/bler_thread.h"
#include "engines/frame/plain_targets.h"
#include "engines/range/disc_size.h"
#include "engines/range/range_text.h"
#include "engines/results/result_files.h"
#include "engines/results/summary.h"
#include "system/text.h"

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

// Set by the signal handler, read by the thread that waits for the scan.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

// Ctrl-C (and SIGTERM) ask the scan to stop; a second one ends the program the usual way.
class InterruptGuard {
 public:
  InterruptGuard() {
    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~InterruptGuard() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

// Keeps the signals off the thread being started, so they reach the waiting thread.
class BlockInterrupts {
 public:
  BlockInterrupts() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockInterrupts() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

// The scan's display fields, read back to print.
struct Fields {
  TextField current1, current2, average1, average2, total1, total2;
  TextField position, speed, speedKb, progress;

  void Wire(TestParams::ErrorRate& params) {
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
// line for every whole per cent.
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
    const char* first = dvd_ ? "PI" : "C1";
    const char* second = dvd_ ? "PIF" : "C2";
    return f_.position.Text() + "  " + f_.speed.Text() + "x  " + f_.progress.Text() + "%  " +
           first + " " + f_.current1.Text() + " (avg " + f_.average1.Text() + ")  " + second + " " +
           f_.current2.Text() + " (avg " + f_.average2.Text() + ")";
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

std::string SummaryLine(const char* caption, int32_t max, int64_t total, size_t entries) {
  const double average =
      entries == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(entries);
  return std::string(caption) + " Max= " + std::to_string(max) +
         " , Average= " + FormatAverage(average) + " , Total= " + std::to_string(total);
}

void PrintSummary(const ScanResults& results, const BlerState& state, ErrorRateLayout layout) {
  if (!layout.isDvd) {
    const SampleList& cd = results.cdSamples;
    std::cout << SummaryLine("C1", MaxCount(cd, &ScanSample::count1), state.totalC1, cd.size())
              << "\n"
              << SummaryLine("C2", MaxCount(cd, &ScanSample::count2), state.totalC2, cd.size())
              << "\n";
    return;
  }
  const SampleList& pi = layout.sameSumInterval ? results.dvdSamples : results.piSamples;
  const SampleList& pif = layout.sameSumInterval ? results.dvdSamples : results.pifSamples;
  const auto pifCount = layout.sameSumInterval ? &ScanSample::count2 : &ScanSample::count1;
  std::cout << SummaryLine("PI", MaxCount(pi, &ScanSample::count1), state.totalPi, pi.size())
            << "\n"
            << SummaryLine("PIF", MaxCount(pif, pifCount), state.totalPif, pif.size()) << "\n"
            << "Sampling count : " << results.samplingCount << "\n";
}

bool SaveFiles(const BlerOptions& options, const ScanResults& results, ErrorRateLayout layout,
               const RawSettings& settings) {
  bool ok = true;
  if (!options.csv.empty()) {
    const FileResult r = SaveErrorRateCsv(results, layout, options.csv);
    if (!r.ok) {
      std::cerr << r.message << "\n";
      ok = false;
    }
  }
  if (!options.raw.empty()) {
    const FileResult r = SaveErrorRateRaw(results, layout, settings, options.raw);
    if (!r.ok) {
      std::cerr << r.message << "\n";
      ok = false;
    }
  }
  return ok;
}

int RunBler(Context& context, const BlerOptions& options) {
  const auto speed = ParseScanSpeed(options.speed);
  if (!speed) {
    std::cerr << "Speed \"" << options.speed << "\": give max or a number of X (1 or more).\n";
    return 1;
  }
  if (!BlerThread::SumValid(static_cast<int>(std::clamp<long long>(options.piSum, -1, 40000))) ||
      !BlerThread::SumValid(static_cast<int>(std::clamp<long long>(options.pifSum, -1, 40000)))) {
    std::cerr << BlerThread::kSumRefused << "\n";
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
    const uint32_t size = DetectDiscSize(*dev, &status);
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

  const ErrorRateLayout layout{IsDvdKind(kind), options.piSum == options.pifSum};
  const RawSettings settings{speed->text, std::to_string(options.piSum),
                             std::to_string(options.pifSum), range->startText, range->endText};

  ScanResults results;
  Fields fields;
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

  ProgressLine line(fields, layout.isDvd);
  progress = &line;
  LineDispatcher dispatcher(line);
  InterruptGuard interrupts;
  BlerThread thread(params, dispatcher);
  {
    BlockInterrupts block;
    thread.Start();
  }
  while (!thread.WaitFor(std::chrono::milliseconds(100))) {
    if (interrupted.load()) thread.Terminate();
  }
  thread.Wait();
  line.Finish();

  const ScanOutcome& outcome = thread.Outcome();
  const bool scanned = outcome.end == ScanEnd::kDone || outcome.end == ScanEnd::kCancelled;
  const bool anySamples = !results.cdSamples.empty() || !results.dvdSamples.empty() ||
                          !results.piSamples.empty() || !results.pifSamples.empty();
  const bool saved = scanned || anySamples ? SaveFiles(options, results, layout, settings) : true;

  if (!scanned) {
    std::cerr << (outcome.reason.empty() ? "The scan did not run." : outcome.reason) << "\n";
    return 1;
  }
  PrintSummary(results, thread.State(), layout);
  const bool cancelled = outcome.end == ScanEnd::kCancelled;
  std::cout << (cancelled ? "Cancelled." : "Done.") << std::endl;
  if (!saved) return 1;
  return cancelled ? 130 : 0;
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
