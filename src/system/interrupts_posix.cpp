/*
 * Turns stop signals into a flag. Handlers set whichever flag a global atomic pointer names. The
 * constructor installs the handler for SIGINT, or for all three signals, and saves the previous
 * actions. The destructor restores those actions, except after a caught signal under kCaught.
 * StartThreadShielded blocks the signals in the calling thread while the new thread is created, so
 * the new thread inherits that mask.
 */
#include <pthread.h>

#include <csignal>
#include <iterator>

#include "system/interrupts.h"

namespace dorvex {

namespace {

constexpr int kAllSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<std::atomic<bool>*> watchedFlag{nullptr};
bool keepAfterwards = false;
size_t signalCount = 0;
// Indexed like kAllSignals; only the first signalCount entries are filled and restored.
struct sigaction previous[std::size(kAllSignals)]{};

}  // namespace

extern "C" void DorvexInterruptCaught(int) {
  // The handler does nothing but an atomic load and store.
  if (std::atomic<bool>* flag = watchedFlag.load()) flag->store(true);
}

InterruptWatch::InterruptWatch(std::atomic<bool>& flag, InterruptKinds kinds,
                               RepeatedInterrupt repeated) {
  flag.store(false);
  watchedFlag.store(&flag);
  keepAfterwards = repeated == RepeatedInterrupt::kCaught;
  // SIGINT is the first entry, so kCtrlC installs the handler for that signal alone.
  signalCount = kinds == InterruptKinds::kCtrlC ? 1 : std::size(kAllSignals);
  struct sigaction action {};
  action.sa_handler = DorvexInterruptCaught;
  // kCaught: the handler stays for a second signal; kEndsProgram: the first one puts the
  // default back, so the next ends the program.
  action.sa_flags = repeated == RepeatedInterrupt::kCaught ? SA_RESTART : SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < signalCount; ++i) sigaction(kAllSignals[i], &action, &previous[i]);
}

InterruptWatch::~InterruptWatch() {
  std::atomic<bool>* flag = watchedFlag.load();
  // The handlers and the pointer stay in place, so later signals still only set the flag.
  if (keepAfterwards && flag != nullptr && flag->load()) return;
  for (size_t i = 0; i < signalCount; ++i) sigaction(kAllSignals[i], &previous[i], nullptr);
  watchedFlag.store(nullptr);
}

void InterruptWatch::StartThreadShielded(const std::function<void()>& start) {
  sigset_t set;
  sigset_t old;
  sigemptyset(&set);
  for (const int signal : kAllSignals) sigaddset(&set, signal);
  // A new pthread inherits the creating thread's signal mask, so the thread started in start()
  // begins with all three signals blocked.
  pthread_sigmask(SIG_BLOCK, &set, &old);
  start();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace dorvex
