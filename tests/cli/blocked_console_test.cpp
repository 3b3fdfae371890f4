// A terminal or pipe that stops taking the progress never holds up the scan: the test's worker
// never writes to it, so it measures (and journals) the disc to its end while standard error
// is blocked, and the sums come out as they do when someone reads along.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;

namespace fs = std::filesystem;

// Reads `fd` to its end.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// Runs dorvex-cli with standard error on a pipe of one page that nobody reads until `ready`
// says so (or half a minute has passed), and at least `blockedFor`; standard output goes to a
// file. The child's environment is the test's with `stateHome` as XDG_STATE_HOME.
ChildResult RunWithStderrBlocked(const std::vector<std::string>& args, const fs::path& stateHome,
                                 const std::function<bool()>& ready,
                                 std::chrono::milliseconds blockedFor, bool& wasReady) {
  ChildResult result;
  const fs::path outFile = stateHome / "out.txt";
  int err[2];
  if (pipe(err) != 0) return result;
  fcntl(err[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    setenv("DORVEX_VIRTUAL_DRIVES", "", 1);
    std::vector<char*> argv{const_cast<char*>(DORVEX_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DORVEX_CLI, argv.data());
    _exit(127);
  }
  close(err[1]);
  const auto started = std::chrono::steady_clock::now();
  wasReady = false;
  while (std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    if (!wasReady) wasReady = ready();
    if (wasReady && std::chrono::steady_clock::now() - started >= blockedFor) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  result.err = ReadAll(err[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  FILE* out = std::fopen(outFile.c_str(), "rb");
  if (out != nullptr) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) result.out.append(buffer, n);
    std::fclose(out);
  }
  return result;
}

// The state of the newest journal as `journal list` gives it ("done", "unfinished", ...).
std::string NewestJournalState(const fs::path& stateHome) {
  const ChildResult list =
      RunChild(DORVEX_CLI, {"journal", "list"}, {{"XDG_STATE_HOME", stateHome.string()}}, 30);
  for (const char* state : {"unfinished", "done", "cancelled", "failed"}) {
    if (list.out.find(state) != std::string::npos) return state;
  }
  return {};
}

TEST(BlockedConsole, ScanEndsAndSumsAsReadAlong) {
  const fs::path dir = fs::temp_directory_path() / ("dorvex-blocked-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "read");
  fs::create_directories(dir / "blocked");
  // The PI and PIF samples of a DVD, every per cent a line of standard error: more than the
  // pipe holds, so the writer of those lines waits for a reader.
  const std::vector<std::string> args = {"--virtual-drive", "dvd+r",  "scan", "bler",
                                         "--range",         "0-40000"};
  const ChildResult read =
      RunChild(DORVEX_CLI, args,
               {{"DORVEX_VIRTUAL_DRIVES", ""}, {"XDG_STATE_HOME", (dir / "read").string()}}, 120);
  ASSERT_EQ(read.exitCode, 0) << read.err;
  ASSERT_GT(read.err.size(), 4096u);
  ASSERT_NE(read.out.find("PI Max= "), std::string::npos) << read.out;

  bool ended = false;
  const fs::path blockedHome = dir / "blocked";
  const ChildResult blocked = RunWithStderrBlocked(
      args, blockedHome, [&] { return NewestJournalState(blockedHome) == "done"; },
      std::chrono::seconds(2), ended);
  // The scan reached its end on its own while standard error was blocked.
  EXPECT_TRUE(ended) << "the scan did not end while standard error was blocked";
  EXPECT_EQ(blocked.exitCode, 0) << blocked.err;
  EXPECT_EQ(blocked.out, read.out);
  EXPECT_EQ(blocked.err, read.err);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dorvex
