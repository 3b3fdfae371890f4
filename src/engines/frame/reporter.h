#pragma once

#include <string>
#include <vector>

#include "engines/frame/event_queue.h"
#include "engines/frame/figures.h"
#include "engines/frame/published.h"
#include "engines/frame/test_results.h"

namespace dorvex {

// What happens in a test besides its figures and samples: a status text (panel 0 of the
// window's status bar), a change of phase, the end; and, for a front end that follows every
// report (the command line), each board as published.
enum class TestPhase { kPreparing, kTesting, kEnded };

// What a status text tells besides its words: most are progress or failure texts, and the end
// of a scan or of a part of a test is told as such, so a reader never goes by the words
// ("Done.", "Cancelled." or "Cancelled").
enum class StatusKind { kText, kDone, kCancelled };

// The status texts of an end.
inline constexpr const char* kDoneText = "Done.";
inline constexpr const char* kCancelledText = "Cancelled.";

struct TestEvent {
  enum class Kind { kStatus, kPhase, kFigures };
  Kind kind = Kind::kStatus;
  std::string text;                         // kStatus
  StatusKind status = StatusKind::kText;    // kStatus
  TestPhase phase = TestPhase::kPreparing;  // kPhase
  Figures figures;                          // kFigures: the displays as published
  size_t ratePoints = 0;                    // kFigures: the rate points of the curve by then
};

// Hears a test as it happens, on the worker's thread, between drive commands: whatever it does
// delays the next command, and a drive that plays on meanwhile is measured less. So front ends
// never write or wait here; the window only posts itself a look when a test begins and ends,
// tests record. A front end reads the reporter's figures and events on its own thread.
class TestListener {
 public:
  virtual ~TestListener() = default;
  virtual void OnStatus(const std::string& /*text*/) {}
  // After every report that rewrote displays (and after a rate point).
  virtual void OnFigures(const Figures& /*figures*/) {}
  // After the phase's event is queued: a front end that reads the events at its own pace can
  // look at once instead of at its next turn.
  virtual void OnPhase(TestPhase /*phase*/) {}
};

// Where a test's worker puts what the user sees: the displays as numbers (published without a
// lock after every report) and the status texts and phases (queued). Nothing here ever makes
// the worker wait for a reader.
class Reporter {
 public:
  explicit Reporter(TestListener* listener = nullptr) : listener_(listener) {}
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Worker: the displays being written; Publish makes them visible.
  Figures& Board() { return board_; }
  void Publish() {
    published_.Store(board_);
    if (boardsOf_ != nullptr) {
      TestEvent event{TestEvent::Kind::kFigures, {},     StatusKind::kText,
                      TestPhase::kPreparing,     board_, 0};
      event.ratePoints = boardsOf_->ratePoints.size();
      events_.Push(std::move(event));
    }
    if (listener_ != nullptr) listener_->OnFigures(board_);
  }
  void Status(const std::string& text, StatusKind kind = StatusKind::kText) {
    events_.Push({TestEvent::Kind::kStatus, text, kind, TestPhase::kPreparing, {}, 0});
    if (listener_ != nullptr) listener_->OnStatus(text);
  }
  void Phase(TestPhase phase) {
    events_.Push({TestEvent::Kind::kPhase, {}, StatusKind::kText, phase, {}, 0});
    if (listener_ != nullptr) listener_->OnPhase(phase);
  }

  // Before the worker starts: from now on every Publish also queues the board, with the
  // count of `results`' rate points at that moment, so a reader on another thread sees every
  // report in order with the status texts, at its own pace (null: only the latest board).
  // What nobody has read yet stays queued: the worker never waits for the reader.
  void QueueBoards(const TestResults* results) { boardsOf_ = results; }

  // Any thread: the displays as last published.
  Figures Snapshot() const { return published_.Load(); }
  uint64_t Version() const { return published_.Version(); }
  // One reader: the events since the last call, oldest first.
  std::vector<TestEvent> TakeEvents() { return events_.TakeAll(); }

 private:
  TestListener* listener_;
  const TestResults* boardsOf_ = nullptr;
  Figures board_;
  Published<Figures> published_;
  EventQueue<TestEvent> events_;
};

}  // namespace dorvex
