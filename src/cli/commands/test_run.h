#pragma once

#include <csignal>
#include <string>

#include "engines/frame/test_thread.h"

// What the command-line test commands share around a running test thread: Ctrl-C asks the
// test to stop, and a write asks for the user's word first.
namespace dorvex::cli {

// While it lives, SIGINT and SIGTERM ask the running test to stop (a second one ends the
// program the usual way).
class StopOnInterrupt {
 public:
  StopOnInterrupt();
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // Starts the thread with the signals blocked on it, so they reach the waiting thread, and
  // waits for it, forwarding an interrupt as Terminate.
  void Run(TestThread& thread);

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

// Asks `question` followed by " [y/N] " on standard error and reads an answer from standard
// input; only "y" or "yes" (any case) agree. No answer (end of input) is a no.
bool Confirm(const std::string& question);

}  // namespace dorvex::cli
