#pragma once

#include <string>
#include <vector>

#include "engines/frame/event_queue.h"
#include "engines/frame/figures.h"
#include "engines/frame/published.h"

namespace dorvex {

// What happens in a test besides its figures and samples: a status text (panel 0 of the
// window's status bar), a change of phase, the end.
enum class TestPhase { kPreparing, kTesting, kEnded };

struct TestEvent {
  enum class Kind { kStatus, kPhase };
  Kind kind = Kind::kStatus;
  std::string text;                         // kStatus
  TestPhase phase = TestPhase::kPreparing;  // kPhase
};

// A front end that follows a test as it happens, on the worker's thread (the command line,
// tests). Its calls must be quick and must never wait for another thread. A window listens only
// for the phases, to look at once when a test begins and ends; it reads the reporter and the
// samples on its own timer.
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
    if (listener_ != nullptr) listener_->OnFigures(board_);
  }
  void Status(const std::string& text) {
    events_.Push({TestEvent::Kind::kStatus, text, TestPhase::kPreparing});
    if (listener_ != nullptr) listener_->OnStatus(text);
  }
  void Phase(TestPhase phase) {
    events_.Push({TestEvent::Kind::kPhase, {}, phase});
    if (listener_ != nullptr) listener_->OnPhase(phase);
  }

  // Any thread: the displays as last published.
  Figures Snapshot() const { return published_.Load(); }
  uint64_t Version() const { return published_.Version(); }
  // One reader: the events since the last call, oldest first.
  std::vector<TestEvent> TakeEvents() { return events_.TakeAll(); }

 private:
  TestListener* listener_;
  Figures board_;
  Published<Figures> published_;
  EventQueue<TestEvent> events_;
};

}  // namespace dorvex
