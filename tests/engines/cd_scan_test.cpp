/*
 * Drives the CD error scan through a harness with a fake drive, in vendor-counter mode (RunVendor)
 * and status-read mode (RunStatus). Samples fall every 75 blocks, one second of CD time, and the
 * expected first count is position / 75 % 7, so totals can be recomputed. The tests cover the end
 * of range, the gap between two sessions, jumps and unreadable spots that yield unreadable
 * samples, and the status texts for failed seeks, reads and stalls. They also cover stopping and
 * setup failures, and check that a scan that entered measuring mode leaves it, seen as DiagSession
 * arguments 0 then 1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "scan_harness.h"

namespace dorvex {
namespace {

using enginetest::FailSpan;
using enginetest::ScanHarness;

// Positions from from to to inclusive in steps of 75; Every75(75, 300) gives 75, 150, 225, 300.
std::vector<int32_t> Every75(int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (int32_t p = from; p <= to; p += 75) out.push_back(p);
  return out;
}

bool IsUnreadable(const ScanSample& s) {
  // A sample is unreadable only when both counts hold kUnreadableCount.
  return s.count1 == kUnreadableCount && s.count2 == kUnreadableCount;
}

std::vector<int32_t> UnreadablePositions(const SampleStore<ScanSample>& list) {
  std::vector<int32_t> out;
  for (const ScanSample& s : list) {
    if (IsUnreadable(s)) out.push_back(s.position);
  }
  return out;
}

// DiagSession arguments in the order they were sent.
std::vector<uint8_t> Sessions(const enginetest::FakeScanDrive& drive) {
  std::vector<uint8_t> out;
  // Byte 2 of each DF 01 command holds the session argument.
  for (const auto& x : drive.Sent(0xDF, 0x01)) out.push_back(x.cdb[2]);
  return out;
}

class CdScan : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.params.startLba = 0;
    h_.params.endLba = 3000;
  }
  ScanHarness h_;
};

TEST_F(CdScan, VendorScanSamplesEverySecondUpToTheLastSampleAndLeavesMeasuringMode) {
  h_.RunVendor();
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);
  // With the end at 3000 the samples run from 75 to 2925; 3000 itself is not sampled.
  EXPECT_EQ(ScanHarness::Positions(h_.results.cdSamples), Every75(75, 2925));
  for (const ScanSample& s : h_.results.cdSamples) {
    EXPECT_EQ(s.count1, s.position / 75 % 7);
    EXPECT_EQ(s.count2, 0);
  }
  EXPECT_EQ(h_.status.Texts(),
            (std::vector<std::string>{"Starting up drive ...", "Scanning ...", "Done."}));
  EXPECT_EQ(Sessions(h_.drive), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(ScanHarness::Chart(h_.results.cdSamples, ChartCount::kFirst, false).size(),
            h_.results.cdSamples.size());
  // Labels are MSF including the 150-block lead-in: (2925 + 150) / 75 is 41 s, so 00:41:00.
  EXPECT_EQ(ScanHarness::Chart(h_.results.cdSamples, ChartCount::kFirst, false).back().label,
            "00:41:00");
  // B6Dh is 2925, and 97.5 is 2925 / 3000 as a percentage.
  EXPECT_EQ(h_.position.Text(), "00:41:00 (B6Dh)");
  EXPECT_EQ(h_.progress.Text(), "97.5");
  // No F3 status reads on this drive.
  EXPECT_TRUE(h_.drive.Sent(0xF3).empty());
}

TEST_F(CdScan, LastSampleIsTheFirstReachingTheEnd) {
  // The last sample is the last 75-step position below the end: 2925 for ends 3000 and 2926, and
  // 3000 for end 3001. Both modes must agree.
  const struct { int32_t end, last; } cases[] = {{3000, 2925}, {3001, 3000}, {2926, 2925}};
  for (const auto& c : cases) {
    ScanHarness h;
    h.params.endLba = c.end;
    h.RunVendor();
    ASSERT_FALSE(h.results.cdSamples.empty());
    EXPECT_EQ(h.results.cdSamples.back().position, c.last) << c.end;
    ScanHarness s;
    s.params.endLba = c.end;
    s.RunStatus();
    ASSERT_FALSE(s.results.cdSamples.empty());
    EXPECT_EQ(s.results.cdSamples.back().position, c.last) << c.end;
  }
}

TEST_F(CdScan, TwoSessionGapIsFilledWithGapSamplesThenTheNextSessionIsSought) {
  h_.drive.disc.sessions = {{0, 20000}, {31500, 60000}};
  h_.params.startLba = 19000;
  h_.params.endLba = 33000;
  h_.RunVendor();
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);

  // Measured up to 19900; the first position above 19910 (19925) starts the gap.
  std::vector<int32_t> expected = Every75(19000, 19900);
  // Gap samples run through 31500, the second session's start, each with zero counts.
  const std::vector<int32_t> gap = Every75(19925, 31500);
  expected.insert(expected.end(), gap.begin(), gap.end());
  // Measuring resumes one second past the session start.
  const std::vector<int32_t> second = Every75(31575, 32925);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ScanHarness::Positions(h_.results.cdSamples), expected);

  int64_t total = 0;
  for (const ScanSample& s : h_.results.cdSamples) {
    const bool inGap = s.position >= 19925 && s.position <= 31500;
    if (inGap) {
      EXPECT_EQ(s.count1, 0);
      EXPECT_EQ(s.count2, 0);
    }
    total += s.count1;
  }
  // Gap samples add nothing to the totals and count in the averages' divisor.
  EXPECT_EQ(h_.state.totalC1, total);
  // The average divides by all samples, gap samples included.
  EXPECT_DOUBLE_EQ(h_.state.averageC1,
                   static_cast<double>(total) / static_cast<double>(h_.results.cdSamples.size()));
  // Gap points are drawn at 0 in the normal colours.
  const auto& points = ScanHarness::Chart(h_.results.cdSamples, ChartCount::kFirst, false);
  // 04:27:50 is (19925 + 150) / 75, which is 267 s and 50 frames: the first gap sample.
  const auto firstGap = std::find_if(points.begin(), points.end(),
                                     [](const ChartPoint& p) { return p.label == "04:27:50"; });
  ASSERT_NE(firstGap, points.end());
  EXPECT_EQ(firstGap->value, 0.0);
  EXPECT_EQ(firstGap->colour, 1u);

  // After the gap samples: DiagSeek to 31500, 150 before, 150 after, 31500 (07:02:00 BCD).
  const auto seeks = h_.drive.Sent(0xDF, 0xA0);
  const auto at = std::find_if(seeks.begin(), seeks.end(), [](const auto& x) {
    // 31500 + 150 is 31650 blocks, 422 s, sent as BCD 07:02:00 in bytes 3 to 5.
    return x.cdb[3] == 0x07 && x.cdb[4] == 0x02 && x.cdb[5] == 0x00;
  });
  ASSERT_NE(at, seeks.end());
  ASSERT_GE(seeks.end() - at, 4);
  EXPECT_EQ(at[1].cdb[4], 0x00);  // 07:00:00
  EXPECT_EQ(at[2].cdb[4], 0x04);  // 07:04:00
  EXPECT_EQ(at[3].cdb[4], 0x02);
}

TEST_F(CdScan, SingleSessionNeverEntersTheGapHandling) {
  h_.params.endLba = 30000;
  h_.RunVendor();
  // With one session the count pattern never breaks, and the sample count is that of a plain
  // 75-step run.
  for (const ScanSample& s : h_.results.cdSamples) EXPECT_EQ(s.count1, s.position / 75 % 7);
  EXPECT_EQ(h_.results.cdSamples.size(), Every75(75, 29925).size());
}

TEST_F(CdScan, StartInTheGapMovesToTheNextSessionAndBeyondTheLastToZero) {
  // A start inside the gap moves to the next session's start, 31500. A start past the last
  // session's end (60000) falls back to 0.
  const struct { int32_t start, first; } cases[] = {{25000, 31500}, {70000, 0}};
  for (const auto& c : cases) {
    ScanHarness h;
    h.drive.disc.sessions = {{0, 20000}, {31500, 60000}};
    h.params.startLba = c.start;
    h.params.endLba = 75000;
    h.drive.onCommand = [&h](const testing::Exchange&) {
      // Stops after three samples; only the start and the first sample are checked.
      if (h.results.cdSamples.size() >= 3) h.stop = true;
    };
    h.RunVendor();
    // The run writes the moved start back into params.
    EXPECT_EQ(h.params.startLba, c.first) << c.start;
    ASSERT_FALSE(h.results.cdSamples.empty());
    // The first sample: the start itself, or (from 0) the first full second.
    EXPECT_EQ(h.results.cdSamples.front().position, c.first == 0 ? 75 : c.first) << c.start;
  }
}

TEST_F(CdScan, AJumpPastTwoHundredTwentyFourBlocksCostsOneUnreadableSample) {
  // Vendor scan: 75 blocks after the last seen position; status read: after the last sample.
  for (bool statusRead : {false, true}) {
    ScanHarness h;
    h.params.endLba = 3000;
    // The drive jumps from 1000 to 1300, 300 blocks. The sample after 975 would be 1050, and only
    // that one is marked unreadable before scanning goes on.
    h.drive.jumps = {{1000, 1300}};
    statusRead ? h.RunStatus() : h.RunVendor();
    EXPECT_EQ(UnreadablePositions(h.results.cdSamples), (std::vector<int32_t>{1050})) << statusRead;
    EXPECT_EQ(h.outcome.end, ScanEnd::kDone);
  }
}

TEST_F(CdScan, UnreadableSpotGivesUnreadableSamplesAndLeavesTheTotals) {
  // 200 bad blocks from 1500: the samples at 1550, 1625 and 1700, up to the spot's end, are
  // unreadable.
  h_.drive.failSpans = {FailSpan{1500, 200}};
  h_.RunVendor();
  EXPECT_EQ(UnreadablePositions(h_.results.cdSamples), (std::vector<int32_t>{1550, 1625, 1700}));
  int64_t total = 0;
  for (const ScanSample& s : h_.results.cdSamples) {
    if (!IsUnreadable(s)) total += s.count1;
  }
  // Totals count only readable samples.
  EXPECT_EQ(h_.state.totalC1, total);
  // Unreadable bars are drawn at 0 in the error colour.
  for (const ChartPoint& p : ScanHarness::Chart(h_.results.cdSamples, ChartCount::kSecond, false)) {
    // (1550 + 150) / 75 is 22 s and 50 frames: the first unreadable sample.
    if (p.label == "00:22:50") {
      EXPECT_EQ(p.colour, 3u);
      EXPECT_EQ(p.value, 0.0);
    }
  }
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);
}

TEST_F(CdScan, StatusReadFailuresAreNamedInTheStatusBar) {
  const struct {
    Sense sense;
    const char* text;
  } cases[] = {
      {{3, 0x11, 0x00}, "031100 Unrecovered read error at LBA 1F40h "},
      {{3, 0x11, 0x05}, "031105 Unrecovered read error at LBA 1F40h "},
      {{3, 0x09, 0x00}, "Servo error 030900 after LBA 1F40h"},
  };
  for (const auto& c : cases) {
    ScanHarness h;
    // Starting 375 blocks before 0x1F40 makes 0x1F40 itself a sample. The failure 25 blocks later
    // makes the next sample, 0x1F40 + 75, unreadable, and the text names 0x1F40.
    h.params.startLba = 0x1F40 - 375;
    h.params.endLba = 9000;
    h.drive.failSpans = {FailSpan{0x1F40 + 25, 25, c.sense}};
    h.RunStatus();
    EXPECT_TRUE(h.StatusShown(c.text)) << c.text;
    EXPECT_EQ(UnreadablePositions(h.results.cdSamples), (std::vector<int32_t>{0x1F40 + 75}));
    EXPECT_EQ(h.outcome.end, ScanEnd::kDone);
  }
}

TEST_F(CdScan, StatusReadEndsOnAnyOtherFailure) {
  // A failure other than those above (sense 4/44/00) ends the status read at 1425, the last sample
  // before 1500, still with Done.
  h_.drive.failSpans = {FailSpan{1500, 25, {4, 0x44, 0x00}}};
  h_.RunStatus();
  EXPECT_EQ(h_.results.cdSamples.back().position, 1425);
  EXPECT_EQ(h_.status.Last(), "Done.");
  EXPECT_EQ(h_.drive.Sent(0x1B).back().cdb[4], 0x00);  // the disc is stopped
}

TEST_F(CdScan, ScansThatNeverStartSayWhyInsteadOfDone) {
  const struct {
    const char* name;
    bool statusRead;
    std::vector<enginetest::FakeScanDrive::CallFailure> failures;
    std::optional<int64_t> seeksFailFrom;
    const char* last;  // the start of the last status text
  } cases[] = {
      {"arming refused", false, {{0xDF, 0x97, 1, {5, 0x2C, 0x00}}}, {}, "052C00"},
      {"start out of reach", false, {}, 0, "Seek error at LBA 0h , scan stopped !"},
      {"status read refused", true, {{0xF3, -1, 1, {5, 0x20, 0x00}}}, {}, "052000"},
      {"status read start out of reach", true, {}, 0, "Seek error at LBA 0h , scan stopped !"},
  };
  for (const auto& c : cases) {
    ScanHarness h;
    h.params.endLba = 3000;
    h.drive.callFailures = c.failures;
    h.drive.seeksFailFrom = c.seeksFailFrom;
    c.statusRead ? h.RunStatus() : h.RunVendor();
    // rfind at 0 checks that the last text starts with the expected prefix.
    EXPECT_EQ(h.status.Last().rfind(c.last, 0), 0u) << c.name << ": " << h.status.Last();
    EXPECT_EQ(h.outcome.end, ScanEnd::kFailed) << c.name;
    EXPECT_TRUE(h.results.cdSamples.empty()) << c.name;
  }
}

TEST_F(CdScan, AGapWhoseNextSessionCannotBeReachedIsNotDone) {
  h_.drive.disc.sessions = {{0, 20000}, {31500, 60000}};
  h_.params.startLba = 19000;
  h_.params.endLba = 33000;
  // 7B0Ch is 31500. Gap samples stop at 31475, so no gap sample at 31500 is stored when the seek
  // there fails.
  h_.drive.seeksFailFrom = 31500;
  h_.RunVendor();
  EXPECT_EQ(h_.status.Last(), "Seek error at LBA 7B0Ch , scan stopped !");
  EXPECT_EQ(h_.outcome.end, ScanEnd::kFailed);
  EXPECT_EQ(h_.results.cdSamples.back().position, 31475);
}

TEST_F(CdScan, StatusReadIgnoresLeadInPositions) {
  bool moved = false;
  h_.drive.onCommand = [&](const testing::Exchange& x) {
    // On the first status read the fake drive's position is moved into the lead-in.
    if (x.cdb[0] == 0xF3 && !moved) {
      moved = true;
      h_.drive.position = -150;  // 00:00:00
    }
  };
  h_.RunStatus();
  // A lead-in position must not be reported as a skip or stored as an unreadable sample.
  EXPECT_FALSE(h_.StatusShown("PUH Skipped at LBA FFFFFFFFh , ignore 1 ECC block !"));
  EXPECT_TRUE(UnreadablePositions(h_.results.cdSamples).empty());
  EXPECT_EQ(h_.results.cdSamples.front().position, 75);
}

TEST_F(CdScan, StatusReadSetsTheSpeedWithTheCdFactor) {
  h_.params.speed = 4.0f;
  h_.RunStatus();
  const auto speeds = h_.drive.Sent(0xBB);
  ASSERT_EQ(speeds.size(), 2u);
  // 176 kB/s is single CD speed, so 4x is 704, big-endian in bytes 2 and 3, across both speed
  // commands.
  for (const auto& x : speeds) EXPECT_EQ(x.cdb[2] << 8 | x.cdb[3], 4 * 176);
}

TEST_F(CdScan, FirstPollRecoveryStartsAtTheStartOfTheRange) {
  h_.params.startLba = 1500;
  // The first DF 82 read fails with a medium error. The unreadable sample takes the start, 1500,
  // and measuring goes on at 1575.
  h_.drive.callFailures = {{0xDF, 0x82, 1, {3, 0x11, 0x00}}};
  h_.RunVendor();
  ASSERT_GE(h_.results.cdSamples.size(), 2u);
  EXPECT_TRUE(IsUnreadable(h_.results.cdSamples[0]));
  EXPECT_EQ(h_.results.cdSamples[0].position, 1500);
  EXPECT_EQ(h_.results.cdSamples[1].position, 1575);
  EXPECT_FALSE(IsUnreadable(h_.results.cdSamples[1]));
}

TEST_F(CdScan, RecoveryNeverWalksPastTheEnd) {
  for (bool statusRead : {false, true}) {
    ScanHarness h;
    h.params.endLba = 1600;
    // The bad spot runs far past the end at 1600. Recovery must neither store a sample nor send a
    // SEEK (0x2B) at or beyond it.
    h.drive.failSpans = {FailSpan{1500, 5000}};
    statusRead ? h.RunStatus() : h.RunVendor();
    EXPECT_EQ(h.outcome.end, ScanEnd::kDone) << statusRead;
    EXPECT_LT(h.results.cdSamples.back().position, 1600) << statusRead;
    EXPECT_TRUE(IsUnreadable(h.results.cdSamples.back())) << statusRead;
    for (const auto& x : h.drive.Sent(0x2B)) {
      EXPECT_LT(enginetest::FakeScanDrive::Lba(x), 1600) << statusRead;
    }
  }
}

TEST_F(CdScan, StatusReadResumesAfterRecoveriesOnADriveSlowToLockOn) {
  // Two recoveries in a row, and after each seek the drive first answers 150 blocks on: the
  // scan must take up measuring again instead of marking the rest of the disc unreadable.
  h_.drive.failSpans = {FailSpan{1500, 200}};
  h_.drive.seekOvershoot = 150;
  h_.RunStatus();
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);
  const auto unreadable = UnreadablePositions(h_.results.cdSamples);
  EXPECT_GE(unreadable.size(), 1u);
  EXPECT_LE(unreadable.size(), 3u);
  EXPECT_FALSE(IsUnreadable(h_.results.cdSamples.back()));
}

TEST_F(CdScan, AFailingSeekEndsTheScanAfterABound) {
  h_.drive.jumps = {{1000, 1300}};
  // 41Ah is 1050, the sample after the jump, and (1050 + 150) / 75 is 16 s, BCD 0x16. Twenty seeks
  // there are counted before the scan gives up, and measuring mode is still left.
  h_.drive.seeksFailFrom = 1050;
  h_.RunVendor();
  const std::string message = "Seek error at LBA 41Ah , scan stopped !";
  EXPECT_TRUE(h_.StatusShown(message));
  EXPECT_EQ(h_.status.Last(), message);
  EXPECT_EQ(h_.outcome.end, ScanEnd::kFailed);
  EXPECT_EQ(Sessions(h_.drive).back(), 1);
  size_t failedSeeks = 0;
  for (const auto& x : h_.drive.Sent(0xDF, 0xA0)) failedSeeks += x.cdb[3] == 0 && x.cdb[4] == 0x16;
  EXPECT_EQ(failedSeeks, 20u);  // 00:16:00 is LBA 1050
}

TEST_F(CdScan, ADriveThatStopsMovingEndsTheScan) {
  for (bool statusRead : {false, true}) {
    ScanHarness h;
    h.params.endLba = 3000;
    // The position stays at 1000 (3E8h); the last sample is 975, then the no-progress text.
    h.drive.stuckAt = 1000;
    statusRead ? h.RunStatus() : h.RunVendor();
    EXPECT_EQ(h.outcome.end, ScanEnd::kFailed) << statusRead;
    EXPECT_EQ(h.status.Last(), "No progress after LBA 3E8h , scan stopped !") << statusRead;
    EXPECT_EQ(h.results.cdSamples.back().position, 975) << statusRead;
  }
}

TEST_F(CdScan, StopBetweenTwoCommandsKeepsTheSamples) {
  h_.params.endLba = 30000;
  h_.drive.onCommand = [this](const testing::Exchange&) {
    // The hook runs between commands, so exactly five samples remain when the flag is seen.
    if (h_.results.cdSamples.size() == 5) h_.stop = true;
  };
  h_.RunVendor();
  EXPECT_EQ(h_.results.cdSamples.size(), 5u);
  EXPECT_EQ(h_.status.Last(), "Cancelled.");
  EXPECT_EQ(h_.outcome.end, ScanEnd::kCancelled);
  EXPECT_EQ(Sessions(h_.drive), (std::vector<uint8_t>{0, 1}));
}

TEST_F(CdScan, FailedSetUpEndsWithoutTextButLeavesMeasuringMode) {
  // The third speed setting comes after the measuring mode was started.
  const struct {
    uint8_t op;
    int sub, call;
    // Expected DiagSession arguments: none when the failure comes before measuring mode; 0 then 1
    // once DiagSession (0) was sent, even if that command itself failed.
    std::vector<uint8_t> sessions;
  } cases[] = {
      {0xBB, -1, 1, {}},        // first speed setting
      {0xDF, 0x07, 1, {}},      // DiagSetMode
      {0xDF, 0x01, 1, {0, 1}},  // DiagSession (0) itself
      {0xBB, -1, 3, {0, 1}},    // third speed setting
  };
  for (const auto& c : cases) {
    ScanHarness h;
    h.params.endLba = 3000;
    // Each failure carries sense 5/24/00. That sense must appear in the outcome's reason, while
    // the status bar shows only the start-up text.
    h.drive.callFailures = {{c.op, c.sub, c.call, {5, 0x24, 0x00}}};
    h.RunVendor();
    EXPECT_EQ(h.status.Texts(), std::vector<std::string>{"Starting up drive ..."});
    EXPECT_EQ(h.outcome.end, ScanEnd::kFailed);
    EXPECT_NE(h.outcome.reason.find("052400"), std::string::npos) << h.outcome.reason;
    EXPECT_EQ(Sessions(h.drive), c.sessions) << int{c.op} << " " << c.call;
    EXPECT_TRUE(h.results.cdSamples.empty());
  }
}

}  // namespace
}  // namespace dorvex
