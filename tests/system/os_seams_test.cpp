// The calls that differ between Linux and Windows, as the Linux build answers them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "system/calendar.h"
#include "system/durable_file.h"
#include "system/error_text.h"
#include "system/interrupts.h"
#include "system/process.h"

namespace dorvex {
namespace {

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DurableFile, ReplaceTakesTheTargetsPlaceAndSyncReportsErrors) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("dorvex-durable-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "new") << "new";
  std::ofstream(folder / "old") << "old";
  EXPECT_EQ(ReplaceFile(folder / "new", folder / "old"), 0);
  EXPECT_EQ(Contents(folder / "old"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "new"));
  EXPECT_EQ(ReplaceFile(folder / "missing", folder / "old"), ENOENT);

  const int fd = ::open((folder / "old").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(SyncFile(fd), 0);
  EXPECT_EQ(SyncFileData(fd), 0);
  ::close(fd);
  EXPECT_EQ(SyncFile(fd), EBADF);
  std::filesystem::remove_all(folder);
}

TEST(SystemText, ErrorTextAndUtcTime) {
  EXPECT_EQ(SystemErrorText(ENOENT), std::strerror(ENOENT));
  const std::tm utc = UtcTime(1'700'000'000);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(utc.tm_year, 123);
  EXPECT_EQ(utc.tm_mon, 10);
  EXPECT_EQ(utc.tm_mday, 14);
  EXPECT_EQ(utc.tm_hour, 22);
  EXPECT_EQ(utc.tm_min, 13);
}

TEST(InterruptWatch, ARequestSetsTheFlagAndTheOldHandlingComesBack) {
  std::atomic<bool> stop{true};
  {
    const InterruptWatch watch(stop, InterruptKinds::kAnyStop, RepeatedInterrupt::kEndsProgram);
    EXPECT_FALSE(stop.load());  // a new watch starts clear
    std::raise(SIGTERM);
    EXPECT_TRUE(stop.load());
  }
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  {
    // Ctrl-C only: SIGHUP is not the watch's (ignored here, so that the test lives).
    const InterruptWatch watch(stop, InterruptKinds::kCtrlC, RepeatedInterrupt::kEndsProgram);
    std::signal(SIGHUP, SIG_IGN);
    std::raise(SIGHUP);
    EXPECT_FALSE(stop.load());
    std::raise(SIGINT);
    EXPECT_TRUE(stop.load());
    std::signal(SIGHUP, SIG_DFL);
  }
}

// A journal's writer that has ended but is not yet reaped (a zombie) is not running: its
// journal is offered for recovery.
TEST(Process, AZombieIsNotRunning) {
  EXPECT_TRUE(ProcessIsRunning(CurrentProcessId()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // Not reaped yet: wait until it has ended.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ProcessIsRunning(child));
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(ProcessIsRunning(child));
}

}  // namespace
}  // namespace dorvex
