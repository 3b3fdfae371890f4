/*
 * Runs dorvex-cli as a child process against virtual drives and checks its exit status, what it
 * prints on standard output and standard error, and the files it leaves. Refusals and usage errors
 * exit with 1, scans that read nothing or give up never print "Done.", and interrupts and hang-ups
 * end with status 130 while keeping the files measured so far. Verdicts of good and bad virtual
 * discs are checked against both the summary lines and the raw file. Each test of the fixture
 * works in a folder of its own, emptied before the test and removed after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;
using preload_test::RunChildSignalled;
using preload_test::TimedSignal;

namespace fs = std::filesystem;

// An empty DORVEX_VIRTUAL_DRIVES leaves only the drives given by --virtual-drive; interruptAfterMs
// is handed on to RunChild, and the Ctrl-C test gives 6000 and expects a cancel.
ChildResult Cli(const std::vector<std::string>& args, int interruptAfterMs = -1) {
  // No virtual drives from the caller's environment.
  return RunChild(DORVEX_CLI, args, {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, interruptAfterMs);
}

// Whole file as bytes; a file that cannot be opened gives an empty string, so the callers' find
// checks fail rather than crash.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CliTest : public ::testing::Test {
 protected:
  // The random seed and the test's name make each test's folder its own; removing it first clears
  // anything an earlier run with the same seed left.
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

// Every case must exit with 1, name its reason on standard error and never print "Done.".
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

// With no virtual drive given and none from the environment, the list is empty: exit 1, the notice
// on standard output, the module hint on standard error.
TEST_F(CliTest, NoDriveAtAll) {
  const ChildResult r = Cli({"list"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("No Drive Detected!"), std::string::npos);
  EXPECT_NE(r.err.find("modprobe sg"), std::string::npos);
}

// The CSV path lies in a folder that does not exist: the scan still runs and prints its summary,
// but the run exits with 1 and no file appears.
TEST_F(CliTest, AFileThatCannotBeWrittenFailsTheRunButNotTheScan) {
  const fs::path csv = dir_ / "missing-folder" / "x.csv";
  const ChildResult r =
      Cli({"--virtual-drive", "cd-r", "scan", "bler", "--range", "0-2000", "--csv", csv.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Unable to create file !"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("C1 Max="), std::string::npos);
  EXPECT_EQ(r.out.find("Done."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(csv));
}

TEST_F(CliTest, CtrlCStopsTheScanCleanlyAndKeepsTheSamples) {
  // At eight times real time a whole CD takes about twenty seconds; the interrupt comes when the
  // scan is well under way.
  const fs::path csv = dir_ / "part.csv";
  const ChildResult r =
      Cli({"--pace", "8", "--virtual-drive", "cd-r", "scan", "bler", "--csv", csv.string()}, 6000);
  // 130 is the status of a cancel: 128 plus SIGINT's number, 2.
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.out.find("Cancelled."), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(csv));
  const std::string text = ReadWhole(csv);
  EXPECT_FALSE(text.empty());
  // CSV lines end with CR LF, so finding one proves at least one line of samples was written.
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  // No half file stays behind under a temporary name.
  size_t files = 0;
  // Only part.csv may be in the folder; a leftover temporary file would make the count 2.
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
  // Each case rewrites disc.json and s.raw in the same folder, so each raw file checked is that
  // case's own.
  for (const auto& c : cases) {
    const fs::path profile = dir_ / "disc.json";
    std::ofstream(profile) << c.profile;
    const ChildResult r = Cli({"--virtual-drive", profile.string(), "scan", "bler", "--range",
                               c.range, "--raw", (dir_ / "s.raw").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << c.profile << "\n" << r.out;
    }
    const std::string raw = ReadWhole(dir_ / "s.raw");
    // The verdict line listed first decides which RESULT the raw file's [VERDICT] section must
    // hold.
    const std::string result = c.lines.front() == "Verdict: pass\n" ? "PASS" : "FAIL";
    EXPECT_NE(raw.find("\r\n[VERDICT]\r\nRESULT=" + result + "\r\n"), std::string::npos);
  }
}

// The search resumes one character past each match, so overlapping matches count: "aa" in "aaa"
// gives 2.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Scans that measured nothing, or gave up, are failures: never "Done." with exit status 0. The
// reason shows once, on standard error; what was measured still shows, and is still saved.
TEST_F(CliTest, ScansThatReadNothingOrGiveUpFail) {
  const struct {
    const char* profile;  // JSON, or a built-in profile
    std::vector<std::string> args;
    std::vector<std::string> out;  // each on standard output
    std::string reason;            // once on standard error
  } cases[] = {
      {R"({"disc": {"profile": "cd-r", "defects": [{"kind": "unreadable", "lba": 0, "length": 3000}]}})",
       {"scan", "bler", "--range", "0-7D0"},
       {"C1 Max= 0 ,", "Verdict: fail\n", "Unreadable: 27 positions"},
       "Nothing readable from LBA 0h to 7D0h , scan failed !"},
      {R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "unreadable", "lba": 0, "length": 8000}]}})",
       {"scan", "bler", "--range", "0-7D0"},
       {"PI Max= 0 ,", "Sampling count : 0\n", "Unreadable: 123 positions"},
       "Nothing readable from LBA 0h to 7D0h , scan failed !"},
      // The range runs past the end of the disc: the scan stalls there.
      {"cd-r",
       {"scan", "bler", "--range", "57000-60000"},
       {"C1 Max= 5 ,"},
       "No progress after LBA 57DA9h , scan stopped !"},
      {"cd-r-blank",
       {"scan", "atip", "--range", "50000-60000"},
       {},
       "Test range error ! The disc's groove ends at 57DA6h."},
      {"cd-r-blank", {"scan", "atip", "--range", "100000-200000"}, {}, "Test range error !"},
      {"cd-r", {"perf", "rate", "--range", "0-1000"}, {}, "--range applies to the seek tests"},
      {"cd-r", {"perf", "all", "--range", "0-1000"}, {}, "--range applies to the seek tests"},
      {R"({"disc": {"profile": "cd-r", "defects": [{"kind": "unreadable", "lba": 0, "length": 3000}]}})",
       {"perf", "rate"},
       {},
       "031100 UNRECOVERED READ ERROR"},
  };
  for (const auto& c : cases) {
    std::string drive = c.profile;
    // A profile starting with '{' is JSON and goes to disc.json; any other is a built-in name
    // passed as it stands.
    if (drive.front() == '{') {
      drive = (dir_ / "disc.json").string();
      std::ofstream(drive) << c.profile;
    }
    std::vector<std::string> args = {"--virtual-drive", drive};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Every case asks for a CSV, so the check below can tell whether what was measured was saved.
    args.insert(args.end(), {"--csv", (dir_ / "s.csv").string()});
    const ChildResult r = Cli(args);
    const std::string what = c.args[0] + " " + c.args[1] + " on " + c.profile;
    EXPECT_EQ(r.exitCode, 1) << what << "\n" << r.err;
    EXPECT_EQ(r.out.find("Done."), std::string::npos) << what << "\n" << r.out;
    for (const std::string& line : c.out) {
      EXPECT_NE(r.out.find(line), std::string::npos) << what << "\n" << r.out;
    }
    // The reason must appear exactly once on standard error and never on standard output.
    EXPECT_EQ(Count(r.err, c.reason), 1u) << what << "\n" << r.err;
    EXPECT_EQ(r.out.find(c.reason), std::string::npos) << what << "\n" << r.out;
    // What was measured is kept (a DVD's separate sums as the PI_/PO_ pair).
    const bool saved = fs::exists(dir_ / "s.csv") || fs::exists(dir_ / "PI_s.csv");
    EXPECT_EQ(saved, !c.out.empty()) << what;
    // Cleared so the next case's check does not see this case's files.
    for (const char* name : {"s.csv", "PI_s.csv", "PO_s.csv"}) fs::remove(dir_ / name);
  }
  // A range that ends with the groove, and a seek test's range, are taken.
  EXPECT_EQ(
      Cli({"--virtual-drive", "cd-r-blank", "scan", "atip", "--range", "57000-57DA6"}).exitCode, 0);
  EXPECT_EQ(Cli({"--virtual-drive", "cd-r", "perf", "full", "--range", "0-10000"}).exitCode, 0);
}

// Signals after the first one (a terminal's repeated Ctrl-C, `timeout` signalling the process
// and then its group, a closed terminal) do not cut the closing steps short: the scan ends
// cancelled with its files written.
TEST_F(CliTest, FurtherSignalsWaitForTheClosingSteps) {
  // The first SIGINT comes at 4000 ms; 60 more follow every 5 ms up to 4300 ms, cycling by i % 3:
  // i=1 SIGTERM, i=2 SIGHUP, i=3 SIGINT.
  std::vector<TimedSignal> signals{{4000, SIGINT}};
  const int kinds[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 1; i <= 60; ++i) signals.push_back({4000 + 5 * i, kinds[i % 3]});
  const fs::path csv = dir_ / "part.csv";
  const fs::path raw = dir_ / "part.raw";
  const ChildResult r = RunChildSignalled(DORVEX_CLI,
                                          {"--pace", "8", "--virtual-drive", "cd-r", "scan", "bler",
                                           "--csv", csv.string(), "--raw", raw.string()},
                                          {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, signals);
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.out.find("Cancelled."), std::string::npos) << r.out;
  // A CSV line and the raw file's [C2] section show the closing steps ran to their end despite the
  // later signals.
  EXPECT_NE(ReadWhole(csv).find("\r\n"), std::string::npos);
  EXPECT_NE(ReadWhole(raw).find("[C2]"), std::string::npos);
}

TEST_F(CliTest, AHangUpStopsLikeCtrlC) {
  const ChildResult r =
      RunChildSignalled(DORVEX_CLI, {"--pace", "8", "--virtual-drive", "cd-r", "scan", "bler"},
                        {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, {{3000, SIGHUP}});
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.out.find("Cancelled."), std::string::npos) << r.out;
}

// Output piped into a program that stops reading: the test writes on to its end and saves.
TEST_F(CliTest, AClosedOutputPipeDoesNotStopAWrite) {
  const fs::path csv = dir_ / "curve.csv";
  const ChildResult r = RunChildSignalled(DORVEX_CLI,
                                          {"--pace", "40", "--virtual-drive", "cd-r-blank", "perf",
                                           "rate", "--write", "--simulate", "--csv", csv.string()},
                                          {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, {}, 1);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string curve = ReadWhole(csv);
  // More than ten lines in the curve show the write test went on well past the point where its
  // output stopped being read.
  EXPECT_GT(std::count(curve.begin(), curve.end(), '\n'), 10) << r.err;
}

TEST_F(CliTest, CtrlCWhileADvdPlusRwFormatsIsACancel) {
  // At pace 100 the SIGINT at 2000 ms comes while the blank DVD+RW is still formatting; that must
  // end as a cancel, 130, with "Formatting ..." shown.
  const ChildResult r = RunChildSignalled(
      DORVEX_CLI,
      {"--pace", "100", "--virtual-drive", "dvd+rw-blank", "perf", "rate", "--write", "--yes"},
      {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, {{2000, SIGINT}});
  EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("Formatting ..."), std::string::npos) << r.err;
}

// However slow the pace, Ctrl-C ends the scan at once.
// At this pace the interrupt finds the program measuring the disc, before the scan: that wait
// ends too (it may last a minute on a real drive).
TEST_F(CliTest, CtrlCWorksAtTheSlowestPace) {
  const auto started = std::chrono::steady_clock::now();
  // Pace 0.01 is the slowest the CLI takes (0.001 is refused below); the whole run must end within
  // 20 s of the SIGINT at 2500 ms.
  const ChildResult r =
      RunChildSignalled(DORVEX_CLI, {"--pace", "0.01", "--virtual-drive", "cd-r", "scan", "bler"},
                        {{"DORVEX_VIRTUAL_DRIVES", ""}}, 60, {{2500, SIGINT}});
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(CliTest, UsageErrorsExitWithOne) {
  // No arguments, an unknown command or option, an unknown transport, paces that are not plain
  // finite numbers in range (nan, inf, negative, 1e400 overflowing a double, too small, too large,
  // a trailing "x"), a non-numeric drive number, and perf without a known test.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"no-such-command"},
      {"--no-such-option", "list"},
      {"--transport", "usb", "list"},
      {"--pace", "nan", "list"},
      {"--pace", "inf", "list"},
      {"--pace", "-1", "list"},
      {"--pace", "1e400", "list"},
      {"--pace", "0.001", "list"},
      {"--pace", "2e6", "list"},
      {"--pace", "8x", "list"},
      {"-d", "x", "list"},
      {"perf"},
      {"perf", "fastest"},
  };
  for (const auto& args : cases) {
    const ChildResult r = Cli(args);
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(r.exitCode, 1) << line << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << line;
  }
  EXPECT_EQ(Cli({"--help"}).exitCode, 0);
  EXPECT_EQ(Cli({"--version"}).exitCode, 0);
  // Pace 0 is accepted while 0.001 is refused, so zero is a case of its own.
  EXPECT_EQ(Cli({"--pace", "0", "--virtual-drive", "cd-r", "list"}).exitCode, 0);
  EXPECT_EQ(Cli({"--pace", "0.01", "--virtual-drive", "cd-r", "list"}).exitCode, 0);
}

TEST_F(CliTest, MoreVirtualDrivesThanTheListHoldsAreRefused) {
  std::vector<std::string> args;
  // Seventeen drives: one more than the list's sixteen.
  for (int i = 0; i < 17; ++i) {
    args.push_back("--virtual-drive");
    args.push_back("cd-r");
  }
  args.push_back("list");
  const ChildResult r = Cli(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("17 virtual drives asked for; the drive list holds at most 16"),
            std::string::npos)
      << r.err;
}

// A profile that is not a file, or says too much, is one error line naming the file and the
// field, and the run fails.
TEST_F(CliTest, HostileProfilesAreOneLineAndExitOne) {
  const fs::path fifo = dir_ / "fifo.json";
  // Opening a FIFO for reading blocks until a writer comes; the expected error shows it is refused
  // as not a regular file instead.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.json";
  // 1e400 lies beyond a double's range, so the JSON reader reports an overflow.
  std::ofstream(huge) << R"({"disc": {"profile": "cd-r", "capacity": 1e400}})";
  const fs::path wrap = dir_ / "wrap.json";
  // A start of 4294967000 plus a length of 1000 passes 2^32 (4294967296), so the error names the
  // length field.
  std::ofstream(wrap) << R"({"disc": {"profile": "cd-r", "sessions": [{"tracks": [)"
                      << R"({"start": 4294967000, "length": 1000}]}]}})";
  const struct {
    std::string spec;
    const char* error;
  } cases[] = {
      {"/dev/zero", "/dev/zero': not a regular file"},
      {fifo.string(), "fifo.json': not a regular file"},
      {huge.string(), "huge.json: not valid JSON: number overflow"},
      {wrap.string(), "wrap.json: disc.sessions[0].tracks[0].length: "},
  };
  for (const auto& c : cases) {
    const ChildResult r = Cli({"--virtual-drive", c.spec, "list"});
    EXPECT_EQ(r.exitCode, 1) << c.spec;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    // Exactly one newline on standard error: the whole error is one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(CliTest, MediaListShowsTheMakerOfCdRecords) {
  const ChildResult r = Cli({"--virtual-drive", "cd-rw:cd-r", "media-list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  bool cd = false;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    // A CD-R line holds three tab-separated fields, the last the maker and never empty; a DVD line
    // holds two.
    if (line.find(" CD-R ") != std::string::npos) {
      cd = true;
      EXPECT_EQ(tabs, 2) << line;
      EXPECT_NE(line.substr(line.rfind('\t') + 1), "") << line;
    } else if (line.find("DVD") != std::string::npos) {
      EXPECT_EQ(tabs, 1) << line;
    }
  }
  EXPECT_TRUE(cd) << r.out;
}

}  // namespace
}  // namespace dorvex
