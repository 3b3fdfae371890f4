#include "engines/journal/journal_file.h"

#include <gtest/gtest.h>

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

TEST(JournalFolderTest, FollowsXdgStateHomeElseHome) {
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::string saved = oldState != nullptr ? oldState : "";
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(JournalFolder(), fs::path("/x/state/dorvex"));
  setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(JournalFolder(), fs::path("/home/u/.local/state/dorvex"));
  setenv("HOME", home.c_str(), 1);
  if (oldState != nullptr) {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
}  // namespace dorvex
