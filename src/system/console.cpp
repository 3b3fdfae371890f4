#include "system/console.h"

#ifdef _WIN32
#include <io.h>
#define DORVEX_ISATTY _isatty
#else
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#define DORVEX_ISATTY isatty
#endif

namespace dorvex {

bool StdinIsTerminal() {
  return DORVEX_ISATTY(0) != 0;
}

bool StderrIsTerminal() {
  return DORVEX_ISATTY(2) != 0;
}

bool StdoutReaderGone() {
#ifdef _WIN32
  return false;
#else
  struct stat info {};
  if (fstat(1, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) return false;
  pollfd output{1, POLLOUT, 0};
  return poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP)) != 0;
#endif
}

bool TypedBeforeStop(const std::atomic<bool>& stop) {
#ifdef _WIN32
  // The console's Ctrl-C ends a read of it at once.
  return !stop.load();
#else
  // The signal handler restarts an interrupted read, so a blocking read would wait for Enter.
  if (!StdinIsTerminal()) return true;
  for (;;) {
    if (stop.load()) return false;
    pollfd input{0, POLLIN, 0};
    const int ready = poll(&input, 1, 100);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
  }
#endif
}

}  // namespace dorvex
