#include "engines/journal/journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engines/journal/journal_writer.h"

namespace dorvex {
namespace {

namespace fs = std::filesystem;

class JournalFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dorvex-journal-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Every list and a rate point come back as written, with the header; a record cut short by a
// kill is left out and the journal reads as unfinished.
TEST_F(JournalFile, WrittenSamplesReadBackAndACutRecordIsDropped) {
  JournalHeader header;
  header.kind = TestKind::kErrorRate;
  header.layout = {true, false};
  header.piSum = 8;
  header.pifSum = 1;
  header.rawSettings = {"16x", "8", "1", "0", "22FFFF"};
  header.drive = "VIRTUAL DRIVE";
  auto results = std::make_shared<TestResults>();
  results->piSamples.push_back({128, 30, 0, 0});
  results->pifSamples.push_back({16, kUnreadableCount, -1, 7});
  results->atipSamples.push_back({-150, 1, 2, 3});
  results->ratePoints.push_back({12.5, "0.00G"});
  const fs::path file = NewJournalFile(dir_);
  {
    JournalWriter writer(file, header, results);
    ASSERT_TRUE(writer.Ok());
    writer.Finish(JournalEnd::kCancelled);
  }
  std::optional<Journal> j = ReadJournal(file);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->end, JournalEnd::kCancelled);
  EXPECT_TRUE(j->header.layout.isDvd);
  EXPECT_FALSE(j->header.layout.sameSumInterval);
  EXPECT_EQ(j->header.rawSettings.lbaEnd, "22FFFF");
  EXPECT_EQ(j->header.drive, "VIRTUAL DRIVE");
  EXPECT_EQ(j->results->piSamples.Snapshot(), results->piSamples.Snapshot());
  EXPECT_EQ(j->results->pifSamples.Snapshot(), results->pifSamples.Snapshot());
  EXPECT_EQ(j->results->atipSamples.Snapshot(), results->atipSamples.Snapshot());
  ASSERT_EQ(j->results->ratePoints.size(), 1u);
  EXPECT_EQ(j->results->ratePoints[0].rate, 12.5);
  EXPECT_EQ(j->results->ratePoints[0].label, "0.00G");

  // Cut inside the end record and then inside the last sample.
  const auto size = fs::file_size(file);
  fs::resize_file(file, size - 1);
  j = ReadJournal(file);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->end, JournalEnd::kUnfinished);
  EXPECT_EQ(j->results->ratePoints.size(), 1u);
  fs::resize_file(file, size - 2 - 1 - 9 - 5 - 3);  // rate point gone, ATIP sample cut
  j = ReadJournal(file);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->results->ratePoints.size(), 0u);
  EXPECT_EQ(j->results->atipSamples.size(), 0u);
  EXPECT_EQ(j->results->pifSamples.size(), 1u);

  std::ofstream(dir_ / "other.journal") << "not a journal\n";
  EXPECT_FALSE(ReadJournal(dir_ / "other.journal"));
}

// Files under a journal's name that are not journals: none holds up a reader, floods it or
// is taken for a journal, each says why, and pruning the folder returns.
TEST_F(JournalFile, HostileFilesAreRefusedWithAReason) {
  const auto write = [this](const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  };
  ASSERT_EQ(::mkfifo((dir_ / "20200101-000000-1.journal").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "20200101-000001-1.journal");
  write("20200101-000002-1.journal", "");
  fs::resize_file(dir_ / "20200101-000002-1.journal", kLargestJournal + 1);  // sparse
  write("20200101-000003-1.journal", std::string(3000, '\0'));
  write("20200101-000004-1.journal", "DORVEX-JOURNAL 2\nKIND=BURN\nSAMPLES\nE\x01");
  write("20200101-000005-1.journal", "DORVEX-JOURNAL 2\nDVD=1\nSAMPLES\nE\x01");
  write("20200101-000006-1.journal", "DORVEX-JOURNAL 2\nKIND=BLER\n" + std::string(5000, 'x'));
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"20200101-000000-1", "a FIFO, not a regular file"},
      {"20200101-000001-1", "a device, not a regular file"},
      {"20200101-000002-1", "too large for a Dorvex journal (65 MiB, at most 64 MiB)"},
      {"20200101-000003-1", "not a Dorvex journal"},
      {"20200101-000004-1", "a journal of a kind of test this version does not know (KIND=BURN)"},
      {"20200101-000005-1", "a journal without the kind of its test"},
      {"20200101-000006-1", "damaged, its header is cut off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(
        ReadJournal(dir_ / (std::string(c.name) + kJournalSuffix), JournalPart::kWhole, error));
    EXPECT_EQ(error, c.error);
  }
  // Only the regular files are listed; none is finished, so pruning removes none.
  EXPECT_EQ(JournalFiles(dir_).size(), 5u);
  PruneFinishedJournals(dir_, 0);
  EXPECT_EQ(JournalFiles(dir_).size(), 5u);
}

// A journal written on another system with CR LF line ends reads as one; the summary counts
// the samples without keeping them.
TEST_F(JournalFile, CrLfHeaderAndSummary) {
  std::string text = "DORVEX-JOURNAL 2\r\nKIND=ATIP\r\nDRIVE=X\r\nSAMPLES\r\n";
  for (int i = 0; i < 3; ++i) AppendSampleRecord(text, 'A', {i * 75, 1, 0, 0});
  AppendEndRecord(text, JournalEnd::kDone);
  std::ofstream(dir_ / "a.journal", std::ios::binary) << text;
  const std::optional<Journal> whole = ReadJournal(dir_ / "a.journal");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->header.kind, TestKind::kGroove);
  EXPECT_EQ(whole->header.drive, "X");
  EXPECT_EQ(whole->results->atipSamples.size(), 3u);
  EXPECT_EQ(whole->end, JournalEnd::kDone);
  const std::optional<Journal> summary = ReadJournal(dir_ / "a.journal", JournalPart::kSummary);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->samples, 3u);
  EXPECT_EQ(summary->results->atipSamples.size(), 0u);
  EXPECT_EQ(summary->end, JournalEnd::kDone);
}

TEST(JournalFolderTest, FollowsXdgStateHomeElseHome) {
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::string saved = oldState != nullptr ? oldState : "";
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(JournalFolder(), fs::path("/x/state/dorvex"));
  setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(JournalFolder(), fs::path("/home/u/.local/state/dorvex"));
  // Without a usable HOME, the user database's home or none: never the current folder.
  for (const char* value : std::initializer_list<const char*>{"", "relative", nullptr}) {
    SCOPED_TRACE(value != nullptr ? value : "unset");
    if (value != nullptr) {
      setenv("HOME", value, 1);
    } else {
      unsetenv("HOME");
    }
    EXPECT_TRUE(JournalFolder().empty() || JournalFolder().is_absolute()) << JournalFolder();
  }
  setenv("HOME", home.c_str(), 1);
  if (oldState != nullptr) {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
}  // namespace dorvex
