#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "system/process.h"

namespace dorvex {

long CurrentProcessId() {
  return static_cast<long>(getpid());
}

bool ProcessIsRunning(long pid) {
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace dorvex
