// A scan recovered from its journal shows the figures the scan itself showed at its end: the
// same summary of the same samples, written the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engines/journal/journal_file.h"
#include "engines/journal/journal_recovery.h"
#include "engines/results/summary_text.h"
#include "engines/session/test_session.h"
#include "virtual/virtual_backend.h"

namespace dorvex {
namespace {

namespace fs = std::filesystem;

// The fixture runs a real journalled scan on a virtual drive inside a temporary folder for this
// process. The journal can then be read back and compared with the session that wrote it.
class RecoveryOfAScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid in the folder name keeps test processes running at the same time from sharing or
    // deleting each other's folder.
    dir_ = fs::temp_directory_path() / ("dorvex-recovered-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Scans the disc a JSON profile describes over `range` with the sums given, journalled.
  // False when the scan did not end as done.
  bool Scan(const std::string& profile, ScanRange range, int64_t piSum, int64_t pifSum,
            TestKind kind = TestKind::kErrorRate) {
    const fs::path file = dir_ / "disc.json";
    // The virtual backend is given the profile's path, so the file must be written before
    // MakeVirtualBackend runs.
    std::ofstream(file) << profile;
    std::string error;
    Backends backends;
    backends.extra.push_back(MakeVirtualBackend({file.string()}, 0.0, error));
    dev_ = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
    // A failed selection is only an EXPECT failure, reported with the backend's error text, and
    // the scan is still attempted.
    EXPECT_TRUE(dev_->SelectDrive(0)) << error;
    session_ = std::make_unique<TestSession>(*dev_);
    // Journals go under dir_/journals, so TearDown removes them with everything else.
    session_->KeepJournals(dir_ / "journals", "VIRTUAL");
    TestRequest request;
    request.kind = kind;
    request.range = range;
    request.piSum = piSum;
    request.pifSum = pifSum;
    if (!session_->Start(request)) return false;
    // Outcome, CurrentFigures, Results and the journal are read only after Wait returns, once the
    // scan has stopped.
    session_->Wait();
    return session_->Outcome().end == TestEnd::kDone;
  }

  fs::path dir_;
  // These are members so that each case's drive and session outlive Scan for the checks that
  // follow it. Each call to Scan replaces both.
  std::unique_ptr<AtapiDevice> dev_;
  std::unique_ptr<TestSession> session_;
};

TEST_F(RecoveryOfAScan, AveragesAndTotalsAreTheLiveOnes) {
  const struct {
    const char* name;
    const char* profile;
    ScanRange range;
    int64_t piSum, pifSum;
    // Each case gives the disc profile, a range as start, end and their hex texts (e.g. 90000 =
    // 15F90h), the two sums, and whether an error-rate or a groove scan is run.
    TestKind kind;
  } cases[] = {
      {"CD with an unreadable stretch and a spike",
       R"({"disc": {"profile": "cd-r", "c1": 3.5, "c2": 0.1,
           "defects": [{"kind": "unreadable", "lba": 20000, "length": 200},
                       {"kind": "spike", "lba": 30000, "level": 200}]}})",
       {10000, 40000, "2710", "9C40"},
       8,
       1,
       TestKind::kErrorRate},
      {"DVD, separate intervals",
       R"({"disc": {"profile": "dvd+r",
           "defects": [{"kind": "servo", "lba": 100000, "length": 32}]}})",
       {90000, 120000, "15F90", "1D4C0"},
       8,
       1,
       TestKind::kErrorRate},
      {"DVD, one interval",
       R"({"disc": {"profile": "dvd+r",
           "defects": [{"kind": "unreadable", "lba": 100000, "length": 400}]}})",
       {90000, 120000, "15F90", "1D4C0"},
       8,
       8,
       TestKind::kErrorRate},
      {"ATIP",
       R"({"disc": {"profile": "cd-r"}})",
       {0, 30000, "0", "7530"},
       8,
       1,
       TestKind::kGroove},
  };
  for (const auto& c : cases) {
    // Every case writes the same disc.json in the fixture folder and builds a new drive and
    // session, so the cases do not see each other's state.
    ASSERT_TRUE(Scan(c.profile, c.range, c.piSum, c.pifSum, c.kind)) << c.name;
    const Figures live = session_->CurrentFigures();
    const std::optional<Journal> journal = ReadJournal(session_->JournalFile());
    ASSERT_TRUE(journal) << c.name;
    // The recovered summary is rebuilt from the journal alone, while live holds the figures the
    // session itself displayed at its end.
    const std::optional<ScanSummary> recovered = RecoveredFigures(*journal);
    ASSERT_TRUE(recovered) << c.name;
    EXPECT_GT(recovered->first.samples, 0u) << c.name;
    // The unreadable positions a defect leaves count in the averages as they did live.
    EXPECT_EQ(recovered->first.unreadable + recovered->second.unreadable > 0,
              c.kind == TestKind::kErrorRate)
        << c.name;
    // The figures are compared as their printed texts, so a difference below the displayed
    // precision does not fail the test.
    EXPECT_EQ(AverageText(recovered->first), FigureText(live[Display::kAverage1])) << c.name;
    EXPECT_EQ(AverageText(recovered->second), FigureText(live[Display::kAverage2])) << c.name;
    EXPECT_EQ(TotalText(recovered->first), FigureText(live[Display::kTotal1])) << c.name;
    EXPECT_EQ(TotalText(recovered->second), FigureText(live[Display::kTotal2])) << c.name;
    // And the finished scan's own summary is the same.
    const ScanSummary finished =
        c.kind == TestKind::kGroove
            ? SummarizeGroove(*session_->Results(), false)
            : SummarizeErrorRate(*session_->Results(), journal->header.layout);
    // The finished summary comes from the session's own results: groove scans through
    // SummarizeGroove, error-rate scans through SummarizeErrorRate with the layout stored in the
    // journal header.
    EXPECT_EQ(CountSummaryLine("1", recovered->first), CountSummaryLine("1", finished.first))
        << c.name;
    EXPECT_EQ(CountSummaryLine("2", recovered->second), CountSummaryLine("2", finished.second))
        << c.name;
  }
}

}  // namespace
}  // namespace dorvex
