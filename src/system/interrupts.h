#pragma once

#include <atomic>
#include <functional>

namespace dorvex {

// Which requests to end the program an InterruptWatch turns into a stop.
enum class InterruptKinds {
  kCtrlC,    // Ctrl-C (SIGINT; the console's Ctrl-C and Ctrl-Break on Windows)
  kAnyStop,  // also SIGTERM and SIGHUP (closing the console window, log-off, shut-down)
};

// What a second request does once the first has set the flag.
enum class RepeatedInterrupt {
  kEndsProgram,  // the system's own handling: the program ends at once
  kCaught,       // sets the flag again; the program ends in its own time
};

// While it lives, the requests of `kinds` set `flag` instead of ending the program. One
// watch at a time per process.
class InterruptWatch {
 public:
  InterruptWatch(std::atomic<bool>& flag, InterruptKinds kinds, RepeatedInterrupt repeated);
  // Puts the system's handling back, except after a caught request with kCaught: the program
  // is then on its way out, and requests still coming (a burst of Ctrl-C) stay caught so that
  // it ends with its own status rather than killed.
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Runs `start`, which starts a thread, so that the new thread never receives the requests:
  // they reach the thread that waits for it (POSIX signals go to any thread that does not
  // block them; Windows handles console events on a thread of its own).
  static void StartThreadShielded(const std::function<void()>& start);
};

}  // namespace dorvex
