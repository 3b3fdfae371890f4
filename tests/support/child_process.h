#pragma once

#include <map>
#include <string>
#include <vector>

namespace dorvex::preload_test {

struct ChildResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs a program with the test process's environment plus `env` (an empty value removes a
// variable) and collects what it prints. A child that hangs is killed after `limitSeconds`
// so a broken run fails instead of stopping the suite. With `interruptAfterMs` of 0 or more
// it is sent SIGINT once that many milliseconds after it started (a user's Ctrl-C).
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, int limitSeconds = 300,
                     int interruptAfterMs = -1);

// A signal sent to the child `afterMs` milliseconds after it started.
struct TimedSignal {
  int afterMs = 0;
  int signal = 0;
};

// RunChild with any number of signals, in order of time. With `stdoutLines` of 0 or more the
// reading end of the child's standard output closes after that many lines (as `head` does).
ChildResult RunChildSignalled(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env, int limitSeconds,
                              const std::vector<TimedSignal>& signals, int stdoutLines = -1);

// A child whose standard error is a pipe the test reads when it chooses (so it can leave the
// child blocked on it, or watch its progress), its standard output going to a file.
struct StartedChild {
  int pid = -1;    // -1 when it could not be started
  int errFd = -1;  // the reading end of its standard error
};
// Starts `program` with the environment as RunChild makes it; standard output to `stdoutFile`
// (created or emptied). With `stderrPipeBytes` above 0 the pipe holds only that much.
StartedChild StartChild(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env,
                        const std::string& stdoutFile = "/dev/null", int stderrPipeBytes = 0);
// What is left on the child's standard error, read to its end.
std::string ReadStderr(StartedChild& child);
// Closes the pipe and waits for the child: its exit status as RunChild gives it, and the
// signal that ended it (0 when none) in `signal`.
int WaitChild(StartedChild& child, int* signal = nullptr);

// The full path of a program on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// The lines of `text` that contain `needle`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle);

}  // namespace dorvex::preload_test
