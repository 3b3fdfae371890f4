#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "drive/atapi_device.h"
#include "engines/frame/reporter.h"
#include "engines/frame/test_frame.h"
#include "engines/frame/test_results.h"
#include "engines/journal/journal_writer.h"
#include "engines/perf/perf_run.h"
#include "engines/session/prepare_test.h"
#include "engines/session/test_request.h"

namespace dorvex {

enum class TestEnd {
  kRefused,    // nothing ran: the request was refused (reason says why)
  kFailed,     // the test stopped on a failure (reason says why)
  kDone,       // "Done."
  kCancelled,  // stopped by the user
};

// How a test ended, and what a front end needs besides the samples to report it.
struct TestOutcome {
  TestEnd end = TestEnd::kRefused;
  std::string reason;
  // The samples are worth saving: the test ran to an end, or it gathered some before it failed.
  bool saveResults = false;
  // Error-rate and groove scans: the totals and averages as the test kept them (the first and
  // the second count of its samples).
  int64_t total1 = 0;
  int64_t total2 = 0;
  double average1 = 0.0;
  double average2 = 0.0;
  // Performance tests: how each part that ran ended.
  std::vector<PerfPartOutcome> perfParts;
};

// What a front end reads of a running test besides the samples: the latest figures and the
// status texts and phases (the window, which shows the figures at screen pace), or also every
// board as published, in order with the texts (the command line, whose lines follow each report).
enum class SessionEvents { kTextsAndPhases, kEveryBoard };

// Runs one test at a time on a drive, for any front end: the checks before it (with the waits
// for the drive), the test itself, and its end. Everything runs on the session's own thread;
// the front end reads the figures, events and samples on its own thread at its own pace and the
// test never waits for it. A listener, when given, hears every report on the session's thread
// (see TestListener: tests, and the window's wake-up at a test's start and end).
//
// Start, Results, Prepared and Outcome belong to the owner's thread; Stop, Running,
// CurrentFigures and TakeEvents may be called from any thread (TakeEvents by one reader).
class TestSession {
 public:
  explicit TestSession(AtapiDevice& dev, TestListener* listener = nullptr,
                       SessionEvents events = SessionEvents::kTextsAndPhases);
  // Stops a running test and waits for its end: the drive leaves its measuring mode first.
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  // Prepares and runs a test. False when a test is still running.
  bool Start(const TestRequest& request);
  // Runs a test already prepared (a front end that asks the user between the two).
  bool Start(const PreparedTest& test);
  // Asks the test (or the waits before it) to stop at the next check. Never blocks.
  void Stop();
  bool Running() const { return running_.load(std::memory_order_acquire); }
  // Waits until the test has ended, at most `timeout`; true when it has.
  bool WaitFor(std::chrono::milliseconds timeout);
  void Wait();

  // The displays as last published.
  Figures CurrentFigures() const { return reporter_.Snapshot(); }
  // Status texts and phases (and boards, with SessionEvents::kEveryBoard) since the last call;
  // TestPhase::kEnded comes last, once the outcome is there to read.
  std::vector<TestEvent> TakeEvents() { return reporter_.TakeEvents(); }
  // The samples of the last test started (empty before any).
  std::shared_ptr<const TestResults> Results() const { return results_; }
  // The last test as prepared: set by Start(PreparedTest) at once, by Start(TestRequest) once
  // the test has ended; none when the request was refused.
  const std::optional<PreparedTest>& Prepared() const { return prepared_; }
  // Valid once the test has ended.
  const TestOutcome& Outcome() const { return outcome_; }

  // From the next test on, journals each test's samples in `folder` (see JournalWriter), under
  // the drive's name; finished journals beyond the newest kKeptJournals are removed.
  void KeepJournals(std::filesystem::path folder, std::string driveName);
  // The journal of the last test started; empty when none was written. Owner's thread, once
  // the test has ended.
  const std::filesystem::path& JournalFile() const { return journalFile_; }
  static constexpr size_t kKeptJournals = 5;

 private:
  bool Launch(std::optional<TestRequest> request, std::optional<PreparedTest> test);
  void Body(std::optional<TestRequest> request);
  void Run(const PreparedTest& test);
  void Finish();
  std::unique_ptr<JournalWriter> OpenJournal(const PreparedTest& test);

  AtapiDevice& dev_;
  SessionEvents events_;
  Reporter reporter_;
  std::shared_ptr<TestResults> results_ = std::make_shared<TestResults>();
  std::optional<PreparedTest> prepared_;
  TestOutcome outcome_;
  std::filesystem::path journalFolder_;  // empty: no journals
  std::string journalDrive_;
  std::filesystem::path journalFile_;

  std::thread worker_;
  std::atomic<bool> running_{false};
  // The test's one stop flag: the waits before it and the routine poll it (see TestFrame).
  std::atomic<bool> stop_{false};
  std::mutex endMutex_;
  std::condition_variable ended_;
};

}  // namespace dorvex
