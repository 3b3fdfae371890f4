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

// The full path of a program on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// The lines of `text` that contain `needle`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle);

}  // namespace dorvex::preload_test
