#include <windows.h>

#include "system/interrupts.h"

namespace dorvex {

namespace {

std::atomic<std::atomic<bool>*> watchedFlag{nullptr};
std::atomic<bool> anyStop{false};
std::atomic<bool> endsOnRepeat{false};
bool keepAfterwards = false;

// Runs on a thread the system starts for the console event. TRUE: handled, the program goes
// on; FALSE: the next handler (the system's, which ends the process) runs.
BOOL WINAPI ConsoleEvent(DWORD event) {
  const bool ctrlC = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (!ctrlC && !anyStop.load()) return FALSE;
  std::atomic<bool>* flag = watchedFlag.load();
  if (flag == nullptr) return FALSE;
  if (endsOnRepeat.load() && flag->load()) return FALSE;
  flag->store(true);
  return TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch(std::atomic<bool>& flag, InterruptKinds kinds,
                               RepeatedInterrupt repeated) {
  flag.store(false);
  watchedFlag.store(&flag);
  anyStop.store(kinds == InterruptKinds::kAnyStop);
  endsOnRepeat.store(repeated == RepeatedInterrupt::kEndsProgram);
  keepAfterwards = repeated == RepeatedInterrupt::kCaught;
  SetConsoleCtrlHandler(ConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch() {
  std::atomic<bool>* flag = watchedFlag.load();
  if (keepAfterwards && flag != nullptr && flag->load()) return;
  SetConsoleCtrlHandler(ConsoleEvent, FALSE);
  watchedFlag.store(nullptr);
}

void InterruptWatch::StartThreadShielded(const std::function<void()>& start) {
  start();
}

}  // namespace dorvex
