// The scan journal from the command line: a scan killed half-way keeps its samples up to the
// last second, and journal export writes them as the finished scan would have.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;
using preload_test::StartChild;
using preload_test::StartedChild;
using preload_test::WaitChild;

namespace fs = std::filesystem;

// Reads the whole file as bytes in binary mode, so the CRLF line ends of the raw file compare
// unchanged; a file that cannot be opened yields an empty string.
std::string ReadJournalOutput(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts newline characters only, so a last line without one is not counted; the tests compare CSV
// sizes by this count.
size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name carries the process id and the test's name, so each test gets its own directory;
    // remove_all first clears anything an earlier run with the same name left behind.
    dir_ = fs::temp_directory_path() /
           ("dorvex-journal-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program to completion with XDG_STATE_HOME pointed at this test's state directory, so
  // journals are written under it and never into the user's own state.
  ChildResult Cli(const std::vector<std::string>& args) {
    return RunChild(DORVEX_CLI, args,
                    {{"DORVEX_VIRTUAL_DRIVES", ""}, {"XDG_STATE_HOME", State().string()}}, 120);
  }
  fs::path State() const { return dir_ / "state"; }
  // Journal files sorted by path, so index order is the same between calls; no dorvex directory
  // means no journal yet.
  std::vector<fs::path> Journals() const {
    std::vector<fs::path> files;
    if (!fs::exists(State() / "dorvex")) return files;
    for (const auto& e : fs::directory_iterator(State() / "dorvex")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  // Runs a scan and kills it with SIGKILL once its progress on standard error passes
  // `percent`; true when it was killed.
  bool ScanKilledAt(const std::vector<std::string>& args, double percent) {
    // Same environment as Cli, but started without waiting, so standard error can be read while
    // the scan runs.
    StartedChild child = StartChild(
        DORVEX_CLI, args, {{"XDG_STATE_HOME", State().string()}, {"DORVEX_VIRTUAL_DRIVES", ""}});
    if (child.pid < 0) return false;
    std::string text;
    bool killed = false;
    char buffer[4096];
    ssize_t n = 0;
    // Reading stops at end of stream, when the scan finished on its own, or once the kill is sent;
    // in the first case killed stays false.
    while (!killed && (n = read(child.errFd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
      // Progress lines read "...  12.0%  C1 ...".
      for (size_t at = text.find("%  C1"); at != std::string::npos;
           at = text.find("%  C1", at + 1)) {
        // The number starts after the space before the percent sign: in "  12.0%  C1", rfind finds
        // the space before "12.0" and atof reads 12.0, stopping at '%'.
        const size_t from = text.rfind(' ', at);
        if (std::atof(text.c_str() + from + 1) >= percent) {
          kill(child.pid, SIGKILL);
          killed = true;
          break;
        }
      }
      // Past 8192 bytes only the last 256 are kept, enough for a progress line split across two
      // reads to be found whole on the next pass, while the rescans from the start stay short.
      if (text.size() > 8192) text.erase(0, text.size() - 256);
    }
    int signal = 0;
    WaitChild(child, &signal);
    // Both are needed: a child that exited by itself, or ended by another signal, does not count
    // as killed.
    return killed && signal == SIGKILL;
  }

  fs::path dir_;
};

TEST_F(JournalTest, AScanKilledHalfWayExportsTheFirstHalfOfItsCsv) {
  const std::vector<std::string> scan = {"--virtual-drive", "cd-r",  "scan", "bler",
                                         "--range",         "0-4000"};
  // The unpaced scan with --csv runs to the end and is the reference the partial export is
  // compared with.
  std::vector<std::string> complete = scan;
  complete.insert(complete.end(), {"--csv", (dir_ / "full.csv").string()});
  ASSERT_EQ(Cli(complete).exitCode, 0);
  // Its files are written, so its journal is gone.
  EXPECT_TRUE(Journals().empty());

  std::vector<std::string> paced = {"--pace", "4"};
  paced.insert(paced.end(), scan.begin(), scan.end());
  ASSERT_TRUE(ScanKilledAt(paced, 50.0));
  // The killed scan leaves exactly one journal, and its file stem is the id the journal commands
  // take.
  ASSERT_EQ(Journals().size(), 1u);
  const std::string id = Journals()[0].stem().string();
  const ChildResult list = Cli({"journal", "list"});
  EXPECT_NE(list.out.find(id + "  "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  unfinished  C1/C2 scan  "), std::string::npos) << list.out;

  const ChildResult exported = Cli({"journal", "export", id, "--csv", (dir_ / "part.csv").string(),
                                    "--raw", (dir_ / "part.raw").string()});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string full = ReadJournalOutput(dir_ / "full.csv");
  const std::string part = ReadJournalOutput(dir_ / "part.csv");
  // At most the last second is lost: at pace 4, a few seconds of the scan at most.
  EXPECT_GE(Lines(part), Lines(full) * 4 / 10);
  EXPECT_LT(Lines(part), Lines(full));
  // The export must be a byte-exact prefix of the finished scan's CSV.
  EXPECT_EQ(part, full.substr(0, part.size()));
  const std::string raw = ReadJournalOutput(dir_ / "part.raw");
  // rfind from position 0 tests a prefix: the raw file must begin with the settings block, and
  // still carry a verdict though the scan never finished.
  EXPECT_EQ(raw.rfind("[SETTINGS]\r\nDVD=0\r\nSPEED=Max\r\n", 0), 0u) << raw.substr(0, 80);
  EXPECT_NE(raw.find("[VERDICT]\r\nRESULT=PASS\r\n"), std::string::npos);

  EXPECT_EQ(Cli({"journal", "clear"}).out, "Removed 1 journal.\n");
  EXPECT_TRUE(Journals().empty());
}

TEST_F(JournalTest, FinishedScansKeepABoundedNumberOfJournals) {
  const std::vector<std::string> scan = {"--virtual-drive", "cd-r", "scan", "bler",
                                         "--range",         "0-400"};
  std::vector<std::string> saved = scan;
  saved.insert(saved.end(), {"--csv", (dir_ / "saved.csv").string()});
  // This scan writes its CSV, so it leaves no journal and does not count toward the five.
  ASSERT_EQ(Cli(saved).exitCode, 0);
  // Scans whose files were not asked for keep their journals, the newest five.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(Cli(scan).exitCode, 0);
  const auto journals = Journals();
  ASSERT_EQ(journals.size(), 5u);
  // Every scan read the same range of the same virtual drive, so whichever journal sorts last must
  // export the CSV the saved scan wrote.
  const ChildResult exported = Cli({"journal", "export", journals.back().stem().string(), "--csv",
                                    (dir_ / "last.csv").string()});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(ReadJournalOutput(dir_ / "last.csv"), ReadJournalOutput(dir_ / "saved.csv"));
  // An unknown id fails with exit code 1 and names the id in the error.
  const ChildResult missing = Cli({"journal", "export", "no-such-id", "--csv", "x.csv"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("No journal no-such-id"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace dorvex
