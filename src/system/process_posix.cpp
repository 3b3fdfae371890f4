#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "system/process.h"

namespace dorvex {

long CurrentProcessId() {
  return static_cast<long>(getpid());
}

namespace {

// A zombie has ended and only waits to be reaped: its state in /proc/PID/stat is 'Z' (after
// the name in parentheses, which may itself hold spaces and parentheses).
bool Zombie(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z';
}

}  // namespace

bool ProcessIsRunning(long pid) {
  if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
  return !Zombie(pid);
}

}  // namespace dorvex
