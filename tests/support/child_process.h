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

// The full path of a program on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// The lines of `text` that contain `needle`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle);

}  // namespace dorvex::preload_test
