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

// Virtual discs made good and bad: the verdict follows the summary lines, and the raw file
// ends with it.
TEST_F(CliTest, ScanVerdictsOfGoodAndBadDiscs) {
  const struct {
    const char* profile;  // JSON
    std::string range;
    std::vector<std::string> lines;  // each on standard output
  } cases[] = {
      {R"({"disc": {"profile": "cd-r"}})", "0-4000", {"Verdict: pass\n", "C2 none: within\n"}},
      {R"({"disc": {"profile": "cd-r", "defects": [{"kind": "spike", "lba": 3000, "level": 221},
                                                   {"kind": "unreadable", "lba": 9000}]}})",
       "0-4000",
       {"Verdict: fail\n", "C1 at most 220: exceeded 1 time, first at 00:42:74",
        "Unreadable: 2 positions, first at 02:02:73\n"}},
      {R"({"seed": 42, "disc": {"profile": "dvd+r", "pi": 200, "pif": 3}})",
       "0-20000",
       {"Verdict: fail\n", "PI8 at most 280: within\n", "PIF at most 4: exceeded 34 times"}},
      {R"({"disc": {"profile": "dvd+r"}})",
       "0-20000",
       {"Verdict: pass\n", "PIF at most 4: within\n"}},
  };
  for (const auto& c : cases) {
    const fs::path profile = dir_ / "disc.json";
    std::ofstream(profile) << c.profile;
    const ChildResult r = Cli({"--virtual-drive", profile.string(), "scan", "bler", "--range",
                               c.range, "--raw", (dir_ / "s.raw").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << c.profile << "\n" << r.out;
    }
    const std::string raw = ReadFile(dir_ / "s.raw");
    const std::string result = c.lines.front() == "Verdict: pass\n" ? "PASS" : "FAIL";
    EXPECT_NE(raw.find("\r\n[VERDICT]\r\nRESULT=" + result + "\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace dorvex
