#include "engines/results/result_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engines/results/atomic_file.h"
#include "engines/results/summary.h"

namespace dorvex {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Appends samples to a fresh list.
void Fill(SampleStore<ScanSample>& list, std::initializer_list<ScanSample> samples) {
  for (const ScanSample& s : samples) list.push_back(s);
}

class ResultFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dorvex-results-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  size_t FilesInDir() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  TestResults results_;
};

TEST_F(ResultFiles, CdCsvHasThreeColumnsAndTheUnreadableMarker) {
  Fill(results_.cdSamples, {{4425, 12, 0, 0}, {4500, kUnreadableCount, kUnreadableCount, 0}});
  ASSERT_TRUE(SaveErrorRateCsv(results_, {false, true}, dir_ / "scan.csv").ok);
  EXPECT_EQ(ReadFile(dir_ / "scan.csv"), "4425,12,0\r\n4500,2147483647,2147483647\r\n");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ResultFiles, DvdCsvIsOneFileOrAPiAndPoPair) {
  Fill(results_.dvdSamples, {{128, 30, 2, 0}});
  Fill(results_.piSamples, {{128, 30, 0, 0}, {256, 12, 0, 0}});
  Fill(results_.pifSamples, {{16, 1, 0, 0}});
  ASSERT_TRUE(SaveErrorRateCsv(results_, {true, true}, dir_ / "same.csv").ok);
  EXPECT_EQ(ReadFile(dir_ / "same.csv"), "128,30,2\r\n");

  ASSERT_TRUE(SaveErrorRateCsv(results_, {true, false}, dir_ / "scan.csv").ok);
  EXPECT_FALSE(fs::exists(dir_ / "scan.csv"));
  EXPECT_EQ(ReadFile(dir_ / "PI_scan.csv"), "128,30\r\n256,12\r\n");
  EXPECT_EQ(ReadFile(dir_ / "PO_scan.csv"), "16,1\r\n");
  EXPECT_EQ(ErrorRateCsvFiles({true, false}, dir_ / "scan.csv"),
            (std::vector<fs::path>{dir_ / "PI_scan.csv", dir_ / "PO_scan.csv"}));
}

TEST_F(ResultFiles, CdRawHasTheSettingsThenC1AndC2) {
  Fill(results_.cdSamples, {{0, 5, 1, 0}, {75, 7, 0, 0}});
  const RawSettings settings{"Max", "8", "1", "0", "057DA9"};
  ASSERT_TRUE(SaveErrorRateRaw(results_, {false, true}, settings, dir_ / "scan.raw").ok);
  const std::string expected =
      "[SETTINGS]\r\nDVD=0\r\nSPEED=Max\r\nSUM=8\r\nPOSUM=1\r\nLBAS=0\r\nLBAE=057DA9\r\n"
      "[C1]\r\n0=5\r\n75=7\r\n[C2]\r\n0=1\r\n75=0\r\n";
  EXPECT_EQ(ReadFile(dir_ / "scan.raw"), expected);
  // Saving again gives the same file.
  ASSERT_TRUE(SaveErrorRateRaw(results_, {false, true}, settings, dir_ / "scan.raw").ok);
  EXPECT_EQ(ReadFile(dir_ / "scan.raw"), expected);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ResultFiles, DvdRawWritesBothSectionsEvenWhenEmpty) {
  Fill(results_.piSamples, {{128, 30, 0, 0}});
  const RawSettings settings{"16x", "8", "1", "0", "22F4BF"};
  EXPECT_EQ(ErrorRateRawText(results_, {true, false}, settings),
            "[SETTINGS]\r\nDVD=1\r\nSPEED=16x\r\nSUM=8\r\nPOSUM=1\r\nLBAS=0\r\nLBAE=22F4BF\r\n"
            "[PI]\r\n128=30\r\n[PIF]\r\n");
  Fill(results_.dvdSamples, {{128, 30, 2, 0}});
  const std::string text = ErrorRateRawText(results_, {true, true}, settings);
  EXPECT_EQ(text.substr(text.find("[PI]")), "[PI]\r\n128=30\r\n[PIF]\r\n128=2\r\n");
}

TEST_F(ResultFiles, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  const fs::path missing = dir_ / "no-such-folder" / "scan.csv";
  const FileResult r = SaveErrorRateCsv(results_, {false, true}, missing);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message.rfind("Unable to create file !", 0), 0u) << r.message;
  EXPECT_NE(r.message.find("No such file or directory"), std::string::npos) << r.message;

  // A folder in the way of the name: the rename fails and the temporary file goes away.
  fs::create_directories(dir_ / "taken.csv");
  const FileResult taken = SaveErrorRateCsv(results_, {false, true}, dir_ / "taken.csv");
  EXPECT_FALSE(taken.ok);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ResultFiles, AnExistingFileIsReplacedWhole) {
  {
    std::ofstream old(dir_ / "scan.csv");
    old << std::string(1000, 'x');
  }
  Fill(results_.cdSamples, {{75, 1, 2, 0}});
  ASSERT_TRUE(SaveErrorRateCsv(results_, {false, true}, dir_ / "scan.csv").ok);
  EXPECT_EQ(ReadFile(dir_ / "scan.csv"), "75,1,2\r\n");
}

// What is at the chosen path is respected: a link is written through, anything but a regular
// file is refused with the reason and left as it was, a replaced file keeps its mode.
TEST_F(ResultFiles, LinksAreFollowedAndSpecialFilesRefused) {
  Fill(results_.cdSamples, {{75, 1, 2, 0}});
  fs::create_directories(dir_ / "elsewhere");
  fs::create_symlink(dir_ / "elsewhere" / "target.csv", dir_ / "link.csv");  // dangling
  ASSERT_TRUE(SaveErrorRateCsv(results_, {false, true}, dir_ / "link.csv").ok);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "target.csv"), "75,1,2\r\n");
  // Relative links, twice over.
  fs::create_symlink("link.csv", dir_ / "link2.csv");
  TestResults more;
  Fill(more.cdSamples, {{150, 3, 4, 0}});
  ASSERT_TRUE(SaveErrorRateCsv(more, {false, true}, dir_ / "link2.csv").ok);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link2.csv"));
  EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "target.csv"), "150,3,4\r\n");

  ASSERT_EQ(mkfifo((dir_ / "fifo.csv").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.csv");
  fs::create_symlink("/dev/null", dir_ / "device.csv");
  fs::create_symlink("loop.csv", dir_ / "loop.csv");
  const struct {
    const char* name;
    const char* reason;
  } refused[] = {
      {"fifo.csv", "a FIFO, not a regular file"},
      {"folder.csv", "a folder, not a regular file"},
      {"device.csv", "a device, not a regular file"},
      {"loop.csv", "Too many levels of symbolic links"},
  };
  for (const auto& c : refused) {
    const FileResult r = SaveErrorRateRaw(results_, {false, true}, {}, dir_ / c.name);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.message.rfind("Unable to create file !", 0), 0u) << r.message;
    EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
  }
  EXPECT_EQ(fs::status(dir_ / "fifo.csv").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(FilesInDir(), 7u);  // nothing left under a temporary name
}

TEST_F(ResultFiles, AReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode) {
  Fill(results_.cdSamples, {{75, 1, 2, 0}});
  const fs::path kept = dir_ / "kept.csv";
  std::ofstream(kept) << "old";
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(SaveErrorRateCsv(results_, {false, true}, kept).ok);
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(kept), "75,1,2\r\n");

  const mode_t mask = umask(022);
  ASSERT_TRUE(SaveErrorRateCsv(results_, {false, true}, dir_ / "new.csv").ok);
  umask(mask);
  EXPECT_EQ(fs::status(dir_ / "new.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  // A file with a second name is rewritten in place: both names keep showing it.
  fs::create_hard_link(kept, dir_ / "other-name.csv");
  TestResults more;
  Fill(more.cdSamples, {{150, 5, 6, 0}});
  ASSERT_TRUE(SaveErrorRateCsv(more, {false, true}, kept).ok);
  EXPECT_EQ(ReadFile(dir_ / "other-name.csv"), "150,5,6\r\n");
}

// A file rewritten in place (it has a second name) when the disk cannot take the new text: a
// child process limited to 4 KiB of file size stands for the full disk. The old text stays
// whole; a shorter new text leaves nothing of the old behind it.
TEST_F(ResultFiles, AnInPlaceRewriteThatCannotFinishKeepsTheOldFile) {
  const struct {
    const char* name;
    size_t oldBytes;
    int samples;
    bool ok;
  } cases[] = {
      {"larger than the disk takes", 1000, 2000, false},
      {"shorter than the old text", 3000, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "hl.csv";
    fs::remove(dir_ / "other-name.csv");
    const std::string old(c.oldBytes, 'o');
    std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
    fs::create_hard_link(file, dir_ / "other-name.csv");
    TestResults big;
    for (int i = 0; i < c.samples; ++i) big.cdSamples.push_back({75 * i, i, 0, 0});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      _exit(SaveErrorRateCsv(big, {false, true}, file).ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.ok ? 0 : 1);
    if (c.ok) {
      EXPECT_EQ(ReadFile(file), "0,0,0\r\n75,1,0\r\n");
    } else {
      EXPECT_EQ(ReadFile(file), old);
    }
  }
}

TEST_F(ResultFiles, TheLongestNameTheFileSystemTakesWorks) {
  Fill(results_.cdSamples, {{75, 1, 2, 0}});
  const long longest = pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 8);
  const std::string name = std::string(static_cast<size_t>(longest) - 4, 'n') + ".csv";
  const FileResult r = SaveErrorRateCsv(results_, {false, true}, dir_ / name);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ReadFile(dir_ / name), "75,1,2\r\n");
  // One more character is the file system's refusal, not ours.
  const FileResult tooLong = SaveErrorRateCsv(results_, {false, true}, dir_ / ("x" + name));
  EXPECT_FALSE(tooLong.ok);
  EXPECT_NE(tooLong.message.find("File name too long"), std::string::npos) << tooLong.message;
}

// The separate-sums pair is written whole or not at all.
TEST_F(ResultFiles, ThePiAndPoPairIsBothOrNeither) {
  Fill(results_.piSamples, {{128, 30, 0, 0}});
  Fill(results_.pifSamples, {{16, 1, 0, 0}});
  fs::create_directories(dir_ / "PO_scan.csv");  // the PO file cannot be made
  const FileResult r = SaveErrorRateCsv(results_, {true, false}, dir_ / "scan.csv");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("PO_scan.csv"), std::string::npos) << r.message;
  EXPECT_FALSE(fs::exists(dir_ / "PI_scan.csv"));
  EXPECT_EQ(FilesInDir(), 1u);

  // The PI file cannot be made (a FIFO is in its place): the PO file is not written either.
  fs::remove(dir_ / "PO_scan.csv");
  ASSERT_EQ(mkfifo((dir_ / "PI_x.csv").c_str(), 0600), 0);
  EXPECT_FALSE(SaveErrorRateCsv(results_, {true, false}, dir_ / "x.csv").ok);
  EXPECT_FALSE(fs::exists(dir_ / "PO_x.csv"));
}

// The temporary file a writer holds while it lives, as a child process that stays in one of
// three states: alive, ended but not reaped (a zombie), or killed.
enum class WriterEnd { kAlive, kZombie, kKilled };

// Starts a writer of `target` that stops once its temporary file is made; its pid.
pid_t StartWriter(const fs::path& target, WriterEnd end) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    PreparedFile prepared(target, "written by a writer that never commits\n");
    if (write(ready[1], "x", 1) != 1) _exit(1);
    if (end == WriterEnd::kKilled) raise(SIGKILL);
    if (end == WriterEnd::kZombie) _exit(0);  // no destructors: the file stays
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  const bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  return started ? pid : -1;
}

// The names in `dir` that start with ".dorvex-".
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".dorvex-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void MakeOld(const fs::path& file) {
  const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// A writer killed before its commit leaves its temporary file; the next write in that folder
// removes it once its writer is gone (killed, or ended and not yet reaped), never one whose
// writer still works, one just made, or a file that is not one of ours.
TEST_F(ResultFiles, StaleTemporariesOfKilledWritersAreRemovedAtTheNextWrite) {
  const struct {
    WriterEnd end;
    bool removed;
  } cases[] = {{WriterEnd::kKilled, true}, {WriterEnd::kZombie, true}, {WriterEnd::kAlive, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const pid_t writer = StartWriter(dir_ / "a.csv", c.end);
    ASSERT_GT(writer, 0);
    if (c.end == WriterEnd::kKilled) waitpid(writer, nullptr, 0);
    // An ended writer is a zombie only once it has exited: wait for that, without reaping it.
    siginfo_t exited{};
    if (c.end == WriterEnd::kZombie)
      waitid(P_PID, static_cast<id_t>(writer), &exited, WEXITED | WNOWAIT);
    const std::vector<std::string> left = Temporaries(dir_);
    ASSERT_EQ(left.size(), 1u);
    // Not ours, or not a regular file: kept however old.
    for (const char* other : {".dorvex-abc", ".dorvex-ABCDEFG", ".dorvex-ab_def"}) {
      std::ofstream(dir_ / other) << "x";
      MakeOld(dir_ / other);
    }
    fs::create_symlink(dir_ / left[0], dir_ / ".dorvex-LINK00");
    MakeOld(dir_ / ".dorvex-LINK00");
    // Just made and not locked yet: kept.
    std::ofstream(dir_ / ".dorvex-NEW000") << "x";

    // Young: kept whatever became of its writer.
    ASSERT_TRUE(WriteFileAtomically(dir_ / "b.csv", "b\n").ok);
    EXPECT_EQ(Temporaries(dir_).size(), 6u);

    MakeOld(dir_ / left[0]);
    ASSERT_TRUE(WriteFileAtomically(dir_ / "b.csv", "b\n").ok);
    std::vector<std::string> expected = {".dorvex-ABCDEFG", ".dorvex-LINK00", ".dorvex-NEW000",
                                         ".dorvex-ab_def", ".dorvex-abc"};
    if (!c.removed) expected.push_back(left[0]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Temporaries(dir_), expected);

    if (c.end == WriterEnd::kAlive) kill(writer, SIGKILL);
    if (c.end != WriterEnd::kKilled) waitpid(writer, nullptr, 0);
  }
}

TEST(Summary, MaximumLeavesOutUnreadableSamples) {
  const SampleList list = {
      {0, 5, 200, 0}, {75, kUnreadableCount, kUnreadableCount, 0}, {150, 9, 3, 0}};
  EXPECT_EQ(MaxCount(list, &ScanSample::count1), 9);
  EXPECT_EQ(MaxCount(list, &ScanSample::count2), 200);
  EXPECT_EQ(MaxCount(SampleList{}, &ScanSample::count1), 0);
}

}  // namespace
}  // namespace dorvex
