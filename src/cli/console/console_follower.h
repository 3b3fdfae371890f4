#pragma once

#include <functional>
#include <string>

#include "cli/console/progress_line.h"
#include "cli/console/status_output.h"
#include "engines/frame/reporter.h"
#include "engines/session/test_session.h"

namespace dorvex::cli {

// Follows a test on the console from the command line's own thread: the session queues every
// published board in order with the status texts (SessionEvents::kEveryBoard), and Follow
// shows what has come since its last call: status texts above the progress line, the line
// redrawn after every board. A terminal or pipe that stalls holds up only this thread; the
// test's worker never writes to it. `onBoard`, when given, runs first for each board (the rate
// points of the performance tests are printed from it, up to the count the board came with).
class ConsoleFollower final {
 public:
  using OnBoard = std::function<void(const TestEvent& board)>;

  ConsoleFollower(StatusOutput& status, ProgressLine& line, OnBoard onBoard = {})
      : status_(status), line_(line), onBoard_(std::move(onBoard)) {}

  // The one reader of the session's events.
  void Follow(TestSession& session) {
    for (const TestEvent& event : session.TakeEvents()) {
      switch (event.kind) {
        case TestEvent::Kind::kStatus:
          status_.SetStatusText(event.text, event.status);
          line_.Redraw();
          break;
        case TestEvent::Kind::kFigures:
          if (onBoard_) onBoard_(event);
          line_.Update(event.figures);
          break;
        case TestEvent::Kind::kPhase:
          break;
      }
    }
  }

 private:
  StatusOutput& status_;
  ProgressLine& line_;
  OnBoard onBoard_;
};

}  // namespace dorvex::cli
