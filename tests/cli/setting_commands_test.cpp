// The commands that show and change drive settings (region, booktype) and the laser test, as
// a user runs them: with and without a terminal to confirm on, and with --yes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::FindProgram;
using preload_test::RunChild;

namespace fs = std::filesystem;

// Every child runs with DORVEX_VIRTUAL_DRIVES set to an empty value; the drive each case uses
// comes from its own --virtual-drive argument.
const std::map<std::string, std::string> kNoVirtualDrives = {{"DORVEX_VIRTUAL_DRIVES", ""}};

// Standard input from /dev/null: no terminal to confirm on.
ChildResult CliWithoutTerminal(const std::vector<std::string>& args) {
  // Under sh -c the word after the script becomes $0, so the program path is $0 and the test's
  // arguments are "$@"; exec replaces the shell, so exit code and output are the program's own.
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" < /dev/null", DORVEX_CLI};
  shell.insert(shell.end(), args.begin(), args.end());
  return RunChild("/bin/sh", shell, kNoVirtualDrives, 60);
}

// On a terminal (script(1) gives the program one) where the user types `answer`.
ChildResult CliOnTerminal(const std::vector<std::string>& args, const std::string& answer) {
  // Each argument is wrapped in single quotes, so spaces inside one survive when script(1) hands
  // the command line to a shell.
  std::string command = std::string("'") + DORVEX_CLI + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  // Here $0 is the answer and $1 the command: printf feeds the answer and a newline to script,
  // which runs the command on a pseudo-terminal and throws its typescript into /dev/null; prompts
  // and errors both reach that terminal, so both arrive in r.out.
  return RunChild("/bin/sh",
                  {"-c", "printf '%s\\n' \"$0\" | script -qec \"$1\" /dev/null", answer, command},
                  kNoVirtualDrives, 60);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SettingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named from the process id and test name, so each test starts in its own directory, removed
    // again in TearDown.
    dir_ = fs::temp_directory_path() /
           ("dorvex-setting-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes `json` to <name>.json in the test directory and returns its path, which the cases pass
  // as the --virtual-drive value.
  std::string Profile(const std::string& name, const std::string& json) {
    const fs::path path = dir_ / (name + ".json");
    std::ofstream(path) << json;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(SettingCommands, ChangesWithoutATerminalOrYesAreRefused) {
  // Two setting changes and one immediate book type write, none with --yes.
  const std::vector<std::string> cases[] = {
      {"--virtual-drive", "dvd-rom", "region", "--set", "3"},
      {"--virtual-drive", "dvd+r-blank", "booktype", "--set", "dvd-rom"},
      {"--virtual-drive", "dvd+rw", "booktype", "--write-now", "dvd-rom"},
  };
  for (const auto& args : cases) {
    const ChildResult r = CliWithoutTerminal(args);
    // args[1] is the drive spec, used to label which case failed.
    EXPECT_EQ(r.exitCode, 1) << args[1] << r.err;
    // The plan is still printed before the refusal, and no success wording may reach standard
    // output.
    EXPECT_TRUE(Has(r.out, "This ")) << args[1] << ": the plan is shown\n" << r.out;
    EXPECT_TRUE(Has(r.err, "Nothing changed")) << args[1] << r.err;
    EXPECT_TRUE(Has(r.err, "--yes")) << args[1] << r.err;
    EXPECT_FALSE(Has(r.out, "OK") || Has(r.out, "successfully")) << args[1] << r.out;
  }
}

TEST_F(SettingCommands, WithYesTheChangeIsMadeAndReadBack) {
  // drive-info runs after the change in the same invocation, so the region and remaining changes
  // it prints are read back from the drive.
  ChildResult r = CliWithoutTerminal(
      {"--virtual-drive", "dvd-rom", "region", "--set", "2", "--yes", "drive-info"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Region changes left after it: 4.")) << r.out;
  EXPECT_TRUE(Has(r.out, "Drive DVD region : 2\nSet DVD Region OK.")) << r.out;
  EXPECT_TRUE(Has(r.out, "Region\t2\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "User Resets Available\t4\n")) << r.out;

  r = CliWithoutTerminal(
      {"--virtual-drive", "dvd+rw", "booktype", "--write-now", "dvd-rom", "--yes", "disc-info"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "DVD+RW -> DVD-ROM")) << r.out;
  EXPECT_TRUE(Has(r.out, "BookType changed successfully !")) << r.out;
  EXPECT_TRUE(Has(r.out, "Disc Type\tDVD+RW\nBook Type\tDVD-ROM\n")) << r.out;
}

TEST_F(SettingCommands, TheTerminalAnswerDecides) {
  // Skipped rather than failed when script(1) is absent.
  if (FindProgram("script").empty()) GTEST_SKIP() << "script(1) is not installed";
  // Answering "n" gives exit code 1 even on a terminal.
  ChildResult r = CliOnTerminal({"--virtual-drive", "dvd-rom", "region", "--set", "5"}, "n");
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Change the drive's region? [y/N]")) << r.out;
  EXPECT_TRUE(Has(r.out, "Nothing changed.")) << r.out;

  // Answering "y" lets the change through, and drive-info in the same run shows region 5.
  r = CliOnTerminal({"--virtual-drive", "dvd-rom", "region", "--set", "5", "drive-info"}, "y");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Set DVD Region OK.")) << r.out;
  EXPECT_TRUE(Has(r.out, "Region\t5")) << r.out;
}

TEST_F(SettingCommands, RefusalsSayWhy) {
  // A mask of 254 is 0xFE, the mask SetRegion(1) sends, and userChanges 0 leaves no change to
  // spend.
  const std::string spent =
      Profile("spent", R"({"drive": {"region": {"mask": 254, "userChanges": 0}}})");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--virtual-drive", spent, "region", "--set", "3", "--yes"}, "no region changes left"},
      {{"--virtual-drive", "cd-rw:cd-r", "region"}, "052000 INVALID COMMAND OPERATION CODE"},
      {{"--virtual-drive", "dvd+r", "booktype", "--set", "normal", "--yes"}, "Disc is not empty !"},
      {{"--virtual-drive", "dvd-r", "booktype", "--set", "normal", "--yes"},
       "It's for DVD+R/+RW disc only."},
      {{"--virtual-drive", "foreign:dvd+rw", "booktype", "--set", "normal", "--yes"},
       "F/W not support !"},
      {{"--virtual-drive", "dvd+r-blank", "booktype", "--write-now", "normal", "--yes"},
       "Only a DVD+RW"},
      {{"--virtual-drive", "dvd+rw-blank", "booktype", "--write-now", "normal", "--yes"},
       "Cannot write to unformatted medium !"},
  };
  for (const auto& c : cases) {
    // Every refusal exits with code 1 and gives its reason on standard error, with --yes or
    // without.
    const ChildResult r = CliWithoutTerminal(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << c.message << "\n" << r.err;
  }
}

TEST_F(SettingCommands, ReadingNeedsNoConfirmation) {
  // booktype and region with no --set only read, so they run without a terminal or --yes and exit
  // 0; the whole standard output is matched exactly.
  ChildResult r = CliWithoutTerminal({"--virtual-drive", "dvd+rw", "booktype", "region"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Disc Type\tDVD+RW\nBook Type\tDVD+RW\nDrive Setting\tNORMAL\n"
            "Type Code : No drive region setting\n# of Vendor Resets Available : 4\n"
            "# of User Controlled Changes Available : 5\nDrive region not set yet.\n");
}

TEST_F(SettingCommands, LaserTest) {
  // The CD pair gives 24.00 % decayed: 1 − 760/1000 = 0.24; the DVD pair starts at 0 and no DVD
  // line is expected.
  const std::string worn = Profile(
      "worn",
      R"({"drive": {"laserPower": {"cd": [1000, 760], "dvd": [0, 500]}}, "disc": "empty"})");
  const std::string stuck = Profile("stuck", R"({"drive": {"tray": "stuck-open"}})");
  // An empty `err` matches any standard error, because finding an empty string always succeeds at
  // position 0.
  const struct {
    std::string spec;
    int exitCode;
    const char* out;
    const char* err;
  } cases[] = {
      {"empty", 0, "CD Decayed\t7.00 %\nDVD Decayed\t7.00 %\n", "Reading the laser power ..."},
      {worn, 0, "CD Decayed\t24.00 %\n", ""},
      {"foreign", 1, "", "Your drive does not support this feature !"},
      {"cd-r", 1, "", "Please remove disc !"},
      {stuck, 1, "", "tray does not close"},
  };
  // cd-r is refused because a disc is loaded and the stuck profile's tray does not close; both
  // exit 1 with nothing on standard output.
  for (const auto& c : cases) {
    const ChildResult r = CliWithoutTerminal({"--virtual-drive", c.spec, "laser"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.spec << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.spec;
    EXPECT_TRUE(Has(r.err, c.err)) << c.spec << "\n" << r.err;
  }
}

}  // namespace
}  // namespace dorvex
