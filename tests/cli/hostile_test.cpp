// dorvex-cli against a careless or hostile user: output that cannot be written, resource
// limits, odd files and texts. Each run ends with a reason and the right exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;

namespace fs = std::filesystem;

class HostileCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dorvex-hostile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::map<std::string, std::string> Env() const {
    return {{"DORVEX_VIRTUAL_DRIVES", ""}, {"XDG_STATE_HOME", (dir_ / "state").string()}};
  }
  ChildResult Cli(const std::vector<std::string>& args) {
    return RunChild(DORVEX_CLI, args, Env(), 120);
  }
  // dorvex-cli through the shell: `before` runs first (ulimit, a redirection's target).
  ChildResult Shell(const std::string& before, const std::string& args) {
    return RunChild("/bin/sh", {"-c", before + "; exec \"$0\" " + args, DORVEX_CLI}, Env(), 120);
  }
  fs::path dir_;
};

// Output that never reaches standard output is a failure, with the reason.
TEST_F(HostileCli, StandardOutputThatCannotBeWrittenFails) {
  const char* cases[] = {
      "--virtual-drive cd-r scan bler --range 0-3000 --json",
      "--virtual-drive cd-r disc-info --json",
      "--virtual-drive cd-r list",
      "profiles --json",
      "--help",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const ChildResult r = Shell("exec >/dev/full", args);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("standard output could not be written"), std::string::npos) << r.err;
  }
}

// A word that is no command is named as such, with the commands there are, not taken for a
// missing command or for a second virtual drive.
TEST_F(HostileCli, AnUnknownCommandIsNamed) {
  const std::vector<std::string> cases[] = {
      {"frobnicate"},
      {"--virtual-drive", "cd-r", "frobnicate"},
      {"--pace", "0", "--virtual-drive", "cd-r", "frobnicate"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back() + " after " + std::to_string(args.size() - 1) + " words");
    const ChildResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "Unknown command \"frobnicate\". The commands are booktype, compare, disc-info, "
              "drive-info, journal, laser, list, media-list, perf, profiles, region, scan "
              "(dorvex-cli --help describes them).\n");
  }
}

// Past a file size limit the journal stops growing; the scan ends with its verdict.
TEST_F(HostileCli, AFileSizeLimitDoesNotKillAScan) {
  const ChildResult r = Shell("ulimit -f 20", "--virtual-drive cd-r scan bler");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Done."), std::string::npos) << r.out << r.err;
}

// --csv and --raw naming one file, directly, through a link or as the PI_ file of a DVD's
// pair, are refused before the scan: nothing is written.
TEST_F(HostileCli, CsvAndRawOnOneFileAreRefusedBeforeTheScan) {
  const std::string x = (dir_ / "x").string();
  fs::create_symlink("x", dir_ / "link");
  const struct {
    const char* profile;
    std::string csv, raw;
  } cases[] = {
      {"cd-r", x, x},
      {"cd-r", x, (dir_ / "." / "x").string()},
      {"cd-r", x, (dir_ / "link").string()},
      {"dvd+r", x, (dir_ / "PI_x").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const ChildResult r =
        Cli({"--virtual-drive", c.profile, "scan", "bler", "--csv", c.csv, "--raw", c.raw});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("would write the same file"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Done."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "x"));
  }
}

// Texts from outside (an argument, a CSV field or label, a journal's drive) reach the terminal
// with their control characters as '?': no escape sequence retitles or clears it.
TEST_F(HostileCli, OutsideTextsReachTheTerminalWithoutControlCharacters) {
  const std::string esc = "\x1b]0;PWNED\x07\x1b[2J\r";
  const auto write = [this](const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  };
  const std::string badCount = write("count.csv", "0,5,1\n75," + esc + ",0\n");
  const std::string curve = write("curve.csv", esc + "0.00G,12.00\n");
  fs::create_directories(dir_ / "state" / "dorvex");
  write("state/dorvex/20200101-000000-1.journal",
        "DORVEX-JOURNAL 2\nKIND=BLER\nDRIVE=" + esc + "\nSAMPLES\nE\x01");
  write("state/dorvex/20200101-000001-1.journal", "DORVEX-JOURNAL 2\nKIND=" + esc + "\n");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* shown;
  } cases[] = {
      {{"--virtual-drive", esc, "list"}, 1, "?]0;PWNED??[2J?"},
      {{"compare", badCount, curve}, 1, "\"?]0;PWNED??[2J?\" is not a count"},
      {{"compare", curve, curve}, 0, "?]0;PWNED??[2J?0.00G"},
      {{"journal", "list"}, 1, "?]0;PWNED??[2J"},  // the CR ends the header line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const ChildResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.shown), std::string::npos) << all;
    for (const char ch : all) {
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch) << "\n" << all;
    }
  }
}

}  // namespace
}  // namespace dorvex
