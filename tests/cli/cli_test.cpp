#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;

namespace fs = std::filesystem;

ChildResult Cli(const std::vector<std::string>& args, int interruptAfterMs = -1) {
  // No virtual drives from the caller's environment.
  return RunChild(DORVEX_CLI, args, {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, interruptAfterMs);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dorvex-cli-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(CliTest, RefusalsSayWhyAndExitWithOne) {
  const struct {
    std::vector<std::string> args;
    const char* message;  // on standard error
  } cases[] = {
      {{"--virtual-drive", "empty", "scan", "bler"}, "MEDIUM NOT PRESENT"},
      {{"--virtual-drive", "cd-r", "scan", "bler", "--range", "2000-1000"}, "Test range error !"},
      {{"--virtual-drive", "dvd+r", "scan", "bler", "--pi-sum", "0"},
       "PI/PIF sum must be between 1 and 32767 !"},
      {{"--virtual-drive", "no-such-disc", "list"}, "no-such-disc"},
      {{"--virtual-drive", "cd-r", "-d", "3", "disc-info"}, "No drive 3"},
  };
  for (const auto& c : cases) {
    const ChildResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
    EXPECT_EQ(r.out.find("Done."), std::string::npos) << c.message;
  }
}

TEST_F(CliTest, NoDriveAtAll) {
  const ChildResult r = Cli({"list"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("No Drive Detected!"), std::string::npos);
  EXPECT_NE(r.err.find("modprobe sg"), std::string::npos);
}

TEST_F(CliTest, AFileThatCannotBeWrittenFailsTheRunButNotTheScan) {
  const fs::path csv = dir_ / "missing-folder" / "x.csv";
  const ChildResult r =
      Cli({"--virtual-drive", "cd-r", "scan", "bler", "--range", "0-2000", "--csv", csv.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Unable to create file !"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("C1 Max="), std::string::npos);
  EXPECT_FALSE(fs::exists(csv));
}

TEST_F(CliTest, CtrlCStopsTheScanCleanlyAndKeepsTheSamples) {
  // At eight times real time a whole CD takes about twenty seconds; the interrupt comes when the
  // scan is well under way.
  const fs::path csv = dir_ / "part.csv";
  const ChildResult r =
      Cli({"--pace", "8", "--virtual-drive", "cd-r", "scan", "bler", "--csv", csv.string()}, 6000);
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.out.find("Cancelled."), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(csv));
  const std::string text = ReadFile(csv);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  // No half file stays behind under a temporary name.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace dorvex
