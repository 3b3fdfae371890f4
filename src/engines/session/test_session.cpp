/*
 * Runs one drive test at a time on a worker thread. Start hands either a request or an already
 * prepared test to Launch, which resets the per-test state and spawns the worker. The worker runs
 * Body: it prepares the test if needed, opens a journal, runs the routine for the test's kind in
 * Run, then calls Finish, which clears running_ and wakes waiters. One stop_ flag is polled both
 * by the preparation waits and by the test routine; Stop only sets it. The worker writes outcome_,
 * prepared_ and journalFile_, and the owner reads them once Running() is false.
 */
#include "engines/session/test_session.h"

#include "engines/atip/atip_thread.h"
#include "engines/bler/bler_thread.h"
#include "engines/bler/cd_scan.h"
#include "engines/perf/perf_thread.h"

namespace dorvex {

namespace {

// Maps a scan's end onto a test's end; kFailed, kNotRun and any value outside the listed cases all
// become kFailed.
TestEnd EndOf(ScanEnd end) {
  switch (end) {
    case ScanEnd::kDone:
      return TestEnd::kDone;
    case ScanEnd::kCancelled:
      return TestEnd::kCancelled;
    case ScanEnd::kFailed:
    case ScanEnd::kNotRun:
      break;
  }
  return TestEnd::kFailed;
}

// Returns true at the first sample whose first count is not the unreadable mark, so an empty store
// gives false.
bool AnyRead(const SampleStore<ScanSample>& samples) {
  for (const ScanSample& s : samples) {
    if (s.count1 != kUnreadableCount) return true;
  }
  return false;
}

// Whether an error-rate scan read at least one position of the disc.
bool AnyRead(const TestResults& results) {
  // Checks the CD, DVD and PI stores in turn and stops at the first one holding a read position.
  return AnyRead(results.cdSamples) || AnyRead(results.dvdSamples) || AnyRead(results.piSamples);
}

// A refused test and a failed test are both journaled as failed.
JournalEnd JournalEndOf(TestEnd end) {
  switch (end) {
    case TestEnd::kDone:
      return JournalEnd::kDone;
    case TestEnd::kCancelled:
      return JournalEnd::kCancelled;
    case TestEnd::kRefused:
    case TestEnd::kFailed:
      break;
  }
  return JournalEnd::kFailed;
}

// Only done and cancelled count as having run to an end; Run combines this with the presence of
// samples to set saveResults.
bool RanToAnEnd(TestEnd end) {
  return end == TestEnd::kDone || end == TestEnd::kCancelled;
}

}  // namespace

TestSession::TestSession(AtapiDevice& dev, TestListener* listener, SessionEvents events)
    : dev_(dev), events_(events), reporter_(listener) {}

// Stop comes before Wait so that a running test sees the flag and ends at its next check;
// otherwise the join would wait out the whole test.
TestSession::~TestSession() {
  Stop();
  Wait();
}

bool TestSession::Start(const TestRequest& request) {
  return Launch(request, std::nullopt);
}

bool TestSession::Start(const PreparedTest& test) {
  return Launch(std::nullopt, test);
}

// Refuses while a test runs; otherwise it resets the shared state on the owner's thread before the
// worker exists, so the worker never races these writes.
bool TestSession::Launch(std::optional<TestRequest> request, std::optional<PreparedTest> test) {
  if (Running()) return false;
  // A finished worker is still joinable, and assigning over a joinable std::thread calls
  // std::terminate, so it is joined first.
  if (worker_.joinable()) worker_.join();
  // Clears a Stop left over from the last test, which would otherwise cancel this one at once.
  stop_.store(false, std::memory_order_relaxed);
  // A fresh results object, so a reader still holding the last test's Results() keeps those
  // samples.
  results_ = std::make_shared<TestResults>();
  if (events_ == SessionEvents::kEveryBoard) reporter_.QueueBoards(results_.get());
  outcome_ = {};
  journalFile_.clear();
  prepared_ = std::move(test);
  // Set before the thread starts, so Running() is already true when Start returns true.
  running_.store(true, std::memory_order_release);
  // The request is copied into the lambda; a prepared test has already been moved into prepared_.
  worker_ = std::thread([this, request] { Body(request); });
  return true;
}

void TestSession::Body(std::optional<TestRequest> request) {
  // Publishes an empty board first, so the displays start clear for the new test.
  reporter_.Board() = {};
  reporter_.Publish();
  reporter_.Phase(TestPhase::kPreparing);
  if (request) {
    Preparation preparation = PrepareTest(
        dev_, *request, [this](const std::string& text) { reporter_.Status(text); }, &stop_);
    // The test is refused only when preparation gave no test and no stop was asked; a stop during
    // preparation falls through to the cancelled branch below, so the empty prepared_ is never
    // dereferenced.
    if (!preparation.test && !stop_.load(std::memory_order_relaxed)) {
      outcome_.end = TestEnd::kRefused;
      outcome_.reason = preparation.refusal;
      reporter_.Status(preparation.refusal);
      Finish();
      return;
    }
    prepared_ = std::move(preparation.test);
  }
  // A stop during the waits before the test ends it there.
  if (stop_.load(std::memory_order_relaxed)) {
    outcome_.end = TestEnd::kCancelled;
    reporter_.Status(kCancelledText, StatusKind::kCancelled);
  } else {
    reporter_.Phase(TestPhase::kTesting);
    // Opened before Run with the session's results_; a null writer means no folder or a failed
    // open, and the test runs anyway.
    std::unique_ptr<JournalWriter> journal = OpenJournal(*prepared_);
    Run(*prepared_);
    if (journal) {
      journal->Finish(JournalEndOf(outcome_.end));
      // The writer is released before pruning, so the newest journal is already finished when the
      // older ones are pruned.
      journal.reset();
      PruneFinishedJournals(journalFolder_, kKeptJournals);
    }
  }
  // Comes last, so the kEnded phase follows the outcome, and the journal when there is one.
  Finish();
}

void TestSession::KeepJournals(std::filesystem::path folder, std::string driveName) {
  journalFolder_ = std::move(folder);
  journalDrive_ = std::move(driveName);
}

std::unique_ptr<JournalWriter> TestSession::OpenJournal(const PreparedTest& test) {
  // An empty folder means journaling is off, and journalFile_ stays empty.
  if (journalFolder_.empty()) return nullptr;
  JournalHeader header;
  header.kind = test.request.kind;
  header.layout = test.layout;
  header.piSum = test.request.piSum;
  header.pifSum = test.request.pifSum;
  header.rawSettings = test.rawSettings;
  header.started = JournalTimeNow();
  header.drive = journalDrive_;
  auto journal = std::make_unique<JournalWriter>(NewJournalFile(journalFolder_), header, results_);
  // A writer that cannot open its file is dropped, so JournalFile() stays empty for this test.
  if (!journal->Ok()) return nullptr;
  journalFile_ = journal->File();
  return journal;
}

void TestSession::Run(const PreparedTest& t) {
  TestResults* results = results_.get();
  const TestRequest& r = t.request;
  // The test runs here, on the session's worker, polling the session's own stop flag.
  const TestFrame frame(reporter_, stop_);
  switch (r.kind) {
    case TestKind::kErrorRate: {
      TestParams::ErrorRate params;
      params.device = &dev_;
      params.startLba = t.range.start;
      params.endLba = t.range.end;
      params.speed = r.speed.speed;
      // The same PI sum fills both PI fields, narrowed to int16_t.
      params.piSum = params.piSumSeparate = static_cast<int16_t>(r.piSum);
      params.pifSum = static_cast<int16_t>(r.pifSum);
      params.results = results;
      BlerThread thread(params, frame);
      thread.Run();
      const BlerState& s = thread.State();
      outcome_.end = EndOf(thread.Outcome().end);
      outcome_.reason = thread.Outcome().reason;
      // A DVD reports its PI and PIF figures in the two slots; a CD reports its C1 and C2 figures.
      outcome_.total1 = t.dvd ? s.totalPi : s.totalC1;
      outcome_.total2 = t.dvd ? s.totalPif : s.totalC2;
      outcome_.average1 = t.dvd ? s.averagePi : s.averageC1;
      outcome_.average2 = t.dvd ? s.averagePif : s.averageC2;
      const bool anySamples = !results->cdSamples.empty() || !results->dvdSamples.empty() ||
                              !results->piSamples.empty() || !results->pifSamples.empty();
      // Samples are kept after a failure too, as long as some were gathered.
      outcome_.saveResults = RanToAnEnd(outcome_.end) || anySamples;
      // A scan that met only unreadable positions measured nothing: it is no success, though
      // its samples (the unreadable marks) are still worth saving.
      if (outcome_.end == TestEnd::kDone && !AnyRead(*results)) {
        outcome_.end = TestEnd::kFailed;
        outcome_.reason = "Nothing readable from LBA " + LbaHex(t.range.start) + "h to " +
                          LbaHex(t.range.end) + "h , scan failed !";
        reporter_.Status(outcome_.reason);
      }
      break;
    }
    case TestKind::kGroove: {
      TestParams::Atip params;
      params.device = &dev_;
      params.writeFirst = r.writeFirst;
      params.startLba = t.range.start;
      params.endLba = t.range.end;
      params.speed = r.speed.speed;
      params.results = results;
      AtipThread thread(params, frame);
      thread.Run();
      const AtipState& s = thread.State();
      outcome_.end = EndOf(thread.Outcome().end);
      outcome_.reason = thread.Outcome().reason;
      outcome_.total1 = s.totalErrors;
      outcome_.total2 = s.totalContinuous;
      outcome_.average1 = s.averageErrors;
      outcome_.average2 = s.averageContinuous;
      // For groove scans only the ATIP samples decide whether a failed test is still worth saving.
      outcome_.saveResults = RanToAnEnd(outcome_.end) || !results->atipSamples.empty();
      break;
    }
    case TestKind::kPerformance: {
      TestParams::Performance params;
      params.device = &dev_;
      params.writeTest = t.writeTest;
      params.simulation = r.simulation;
      params.testKind = r.perfKind;
      params.startLba = t.range.start;
      params.endLba = t.range.end;
      params.results = results;
      PerfThread thread(params, frame);
      thread.Run();
      outcome_.perfParts = thread.Outcomes();
      // Saving depends only on whether rate points were gathered, not on how the parts ended.
      outcome_.saveResults = !results->ratePoints.empty();
      // No part outcomes means the performance test never ran, and its refusal text becomes the
      // reason.
      if (outcome_.perfParts.empty()) {
        outcome_.end = TestEnd::kFailed;
        outcome_.reason = thread.Refusal();
        break;
      }
      outcome_.end = TestEnd::kDone;
      // A failure outranks a cancel: parts [kCancelled, kFailed] give kFailed, and [kFailed,
      // kCancelled] stay kFailed, because a cancel only replaces kDone. The reason is the message
      // of the last failed part.
      for (const PerfPartOutcome& part : outcome_.perfParts) {
        if (part.end == ScanEnd::kFailed) {
          outcome_.end = TestEnd::kFailed;
          outcome_.reason = part.message;
        } else if (part.end == ScanEnd::kCancelled && outcome_.end == TestEnd::kDone) {
          outcome_.end = TestEnd::kCancelled;
        }
      }
      break;
    }
  }
}

void TestSession::Finish() {
  {
    // running_ is cleared under endMutex_, so a WaitFor that has just tested its predicate cannot
    // miss the notify that follows.
    std::lock_guard<std::mutex> lock(endMutex_);
    running_.store(false, std::memory_order_release);
  }
  reporter_.Phase(TestPhase::kEnded);
  ended_.notify_all();
}

void TestSession::Stop() {
  stop_.store(true, std::memory_order_relaxed);
}

// The predicate is checked before any wait and after every wakeup, so the call returns true at
// once when no test runs and ignores spurious wakeups.
bool TestSession::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(endMutex_);
  return ended_.wait_for(lock, timeout, [this] { return !Running(); });
}

void TestSession::Wait() {
  // Skips the join when called on the worker itself, where std::thread::join would throw
  // resource_deadlock_would_occur.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

}  // namespace dorvex
