// A terminal or pipe that stops taking the progress never holds up the scan: the test's worker
// never writes to it, so it measures (and journals) the disc to its end while standard error
// is blocked, and the sums come out as they do when someone reads along.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::ReadStderr;
using preload_test::RunChild;
using preload_test::StartChild;
using preload_test::StartedChild;
using preload_test::WaitChild;

namespace fs = std::filesystem;

// Runs dorvex-cli with standard error on a pipe of one page that nobody reads until `ready`
// says so (or half a minute has passed), and at least `blockedFor`; standard output goes to a
// file. The child's environment is the test's with `stateHome` as XDG_STATE_HOME.
ChildResult RunWithStderrBlocked(const std::vector<std::string>& args, const fs::path& stateHome,
                                 const std::function<bool()>& ready,
                                 std::chrono::milliseconds blockedFor, bool& wasReady) {
  ChildResult result;
  const fs::path outFile = stateHome / "out.txt";
  StartedChild child = StartChild(
      DORVEX_CLI, args, {{"XDG_STATE_HOME", stateHome.string()}, {"DORVEX_VIRTUAL_DRIVES", ""}},
      outFile.string(), 4096);
  if (child.pid < 0) return result;
  const auto started = std::chrono::steady_clock::now();
  wasReady = false;
  while (std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    if (!wasReady) wasReady = ready();
    if (wasReady && std::chrono::steady_clock::now() - started >= blockedFor) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  result.err = ReadStderr(child);
  result.exitCode = WaitChild(child);
  std::ifstream out(outFile, std::ios::binary);
  result.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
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
