// The ATIP and ADIP scans along the blank groove.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/commands/vendor.h"
#include "drive/identify/time_math.h"
#include "engines/atip/atip_reports.h"
#include "engines/atip/routines.h"
#include "harness.h"

namespace dorvex::aptest {
namespace {

int PositionReads(const FakeGrooveDrive& drive) {
  int n = 0;
  for (const Exchange& x : drive.Sent(0xDF, 0x82)) n += x.cdb[2] == 9 ? 1 : 0;
  return n;
}

bool AnySkip(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    if (t.rfind("PUH Skipped", 0) == 0) return true;
  }
  return false;
}

// A position 375 blocks (ADIP: 80 units) or more past the last sample, or before it, is
// skipped: p moves on by one sample distance and the drive is sent there.
TEST(GrooveScan, SkipRule) {
  const struct {
    const char* name;
    bool dvd;
    int64_t from, to;  // the groove jumps when it reaches `from`
    int32_t endLba;
    const char* skipText;  // nullptr: no skip
    std::vector<int32_t> samples;
    int64_t seekTo;  // where the skip sends the drive (DiagSeek); -1: none after the start
  } cases[] = {
      {"CD, 374 past the last sample", false, 100, 449, 300, nullptr, {75, 449}, -1},
      {"CD, 375 past",
       false,
       100,
       450,
       300,
       "PUH Skipped ! ATIP Address = 00:08:00",
       {75, 225},
       150},
      {"CD, before the last sample",
       false,
       100,
       60,
       300,
       "PUH Skipped ! ATIP Address = 00:02:60",
       {75, 225},
       150},
      {"DVD, 79 past", true, 20, 95, 60, nullptr, {16, 95}, -1},
      {"DVD, 80 past", true, 20, 96, 60, "PUH Skipped ! ADIP Address = 60", {16, 48}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtipHarness h;
    if (c.dvd) BlankDvdPlusR(h.drive.disc);
    h.drive.grooveStep = c.dvd ? 4 : 25;
    h.drive.jumps[c.from] = c.to;
    h.params.endLba = c.endLba;
    h.Run();

    EXPECT_EQ(Positions(h.results.atipSamples), c.samples);
    EXPECT_EQ(AnySkip(h.Texts()), c.skipText != nullptr);
    if (c.skipText != nullptr) {
      EXPECT_TRUE(Contains(h.Texts(), c.skipText));
    }
    const std::vector<Exchange> seeks = h.drive.Sent(0xDF, 0xA0);
    const size_t startSeeks = c.dvd ? 2 : 1;
    ASSERT_EQ(seeks.size(), startSeeks + (c.seekTo >= 0 ? 1 : 0));
    if (c.seekTo >= 0) {
      const std::vector<uint8_t>& cdb = seeks.back().cdb;
      if (c.dvd) {
        EXPECT_EQ(cdb[3] << 16 | cdb[4] << 8 | cdb[5], c.seekTo);
      } else {
        const int32_t l = static_cast<int32_t>(c.seekTo);
        EXPECT_EQ(cdb[3], ToBcd(LbaMinute(l)));
        EXPECT_EQ(cdb[4], ToBcd(LbaSecond(l)));
        EXPECT_EQ(cdb[5], ToBcd(LbaFrame(l)));
      }
    }
    EXPECT_EQ(h.status.Last(), "Done.");
    // The measuring mode is left at the end.
    EXPECT_EQ(h.drive.Sent(0xDF, 0x01).back().cdb[2], kDiagSessionStop);
  }
}

// The cycle starts once the drive reports second 2 or more, whatever the minute; the first
// position after that is the polling loop's.
TEST(GrooveScan, CycleStartWaitsForTheProgramArea) {
  const struct {
    const char* name;
    std::vector<int64_t> queued;
    const char* firstSkip;  // what the polling loop sees first, when it is a skip
  } cases[] = {
      {"lead-in, minute 1 second 1, then 00:02:00",
       {MsfToLba(0, 0, 50), MsfToLba(0, 1, 10), MsfToLba(1, 1, 0), MsfToLba(0, 2, 0)},
       nullptr},
      {"minute 1 second 2 ends the wait",
       {MsfToLba(0, 1, 74), MsfToLba(1, 2, 0), MsfToLba(0, 1, 0)},
       "PUH Skipped ! ATIP Address = 00:01:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtipHarness h;
    h.drive.queuedPositions.assign(c.queued.begin(), c.queued.end());
    h.Run();
    EXPECT_EQ(AnySkip(h.Texts()), c.firstSkip != nullptr);
    if (c.firstSkip != nullptr) {
      EXPECT_TRUE(Contains(h.Texts(), c.firstSkip));
    }
    EXPECT_FALSE(h.results.atipSamples.empty());
  }
}

// A drive that never leaves the lead-in: the wait gives way to the stop flag, and without one
// to its bound; the scan then skips on to the end of the range and ends.
TEST(GrooveScan, CycleStartWaitIsBounded) {
  {
    AtipHarness h;
    h.drive.stuckAt = MsfToLba(0, 1, 0);
    int reads = 0;
    h.stopWhen = [&](const Exchange& x) {
      return x.cdb[0] == 0xDF && x.cdb[1] == 0x82 && x.cdb[2] == 9 && ++reads == 200;
    };
    h.Run();
    EXPECT_LE(PositionReads(h.drive), 202);
    EXPECT_EQ(h.status.Last(), "Cancelled.");
    EXPECT_EQ(h.outcome.end, ScanEnd::kCancelled);
  }
  {
    AtipHarness h;
    h.drive.stuckAt = MsfToLba(0, 1, 0);
    h.Run();
    EXPECT_LE(PositionReads(h.drive), static_cast<int>(kCycleStartWaitPolls) + 100);
    EXPECT_GE(h.drive.Clock().NowNanos(), static_cast<int64_t>(kCycleStartWaitSeconds * 1e9));
    EXPECT_TRUE(Contains(h.Texts(), "Scanning ..."));
    EXPECT_TRUE(h.results.atipSamples.empty());
    EXPECT_EQ(h.drive.Sent(0xDF, 0x01).back().cdb[2], kDiagSessionStop);
  }
}

// The error percentage of a sample: errors x 100 / units, 0 % when the drive checked none; the
// position display by disc.
TEST(GrooveScan, SampleFiguresAndDisplays) {
  const struct {
    const char* name;
    bool dvd;
    uint8_t errors, continuous;
    uint16_t units;  // DVD; a CD sample always has 75
    ScanSample first;
    const char* percent;
    const char* position;
    const char* average;
  } cases[] = {
      {"CD, 2 in 75", false, 2, 1, 0, {75, 2, 1, 75}, "2.7", "00:03:00 (4Bh)", "2.00"},
      {"DVD, 8 in 16", true, 8, 2, 16, {16, 8, 2, 16}, "50.0", "10h", "8.00"},
      {"DVD, no units checked", true, 3, 0, 0, {16, 3, 0, 0}, "0.0", "10h", "3.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtipHarness h;
    if (c.dvd) BlankDvdPlusR(h.drive.disc);
    h.drive.grooveStep = c.dvd ? 4 : 25;
    h.drive.counts = [&c](int64_t) {
      return std::tuple<uint8_t, uint8_t, uint16_t>{c.errors, c.continuous, c.units};
    };
    h.params.endLba = c.dvd ? 30 : 100;  // one sample
    h.Run();
    ASSERT_EQ(h.results.atipSamples.size(), 1u);
    EXPECT_EQ(h.results.atipSamples[0], c.first);
    EXPECT_EQ(h.current1.Text(), c.percent);
    EXPECT_EQ(h.position.Text(), c.position);
    EXPECT_EQ(h.average1.Text(), c.average);
    EXPECT_EQ(h.total1.Text(), std::to_string(c.errors));
    ASSERT_EQ(h.Chart(c.dvd).size(), 1u);
    EXPECT_EQ(h.Chart(c.dvd)[0].label, c.dvd ? "10" : "00:03:00");
  }
  EXPECT_DOUBLE_EQ(AtipErrorPercent(2, 0), 0.0);
  EXPECT_DOUBLE_EQ(AtipErrorPercent(5, -3), 0.0);
}

TEST(GrooveScan, SetUpFailureEndsWithoutText) {
  AtipHarness h;
  h.drive.callFailures.push_back({0xDF, 0x90, 1, {5, 0x20, 0x00}});  // DiagPrepare
  h.Run();
  EXPECT_EQ(h.status.Last(), "Starting up drive ...");
  EXPECT_EQ(h.outcome.end, ScanEnd::kFailed);
  EXPECT_TRUE(h.drive.Sent(0xDF, 0x82).empty());
}

TEST(GrooveScan, RangeErrorIsRefused) {
  AtipHarness h;
  h.params.startLba = 1500;
  h.params.endLba = 1500;
  h.Run();
  EXPECT_EQ(h.status.Last(), "Test range error !");
  EXPECT_TRUE(h.drive.Sent(0xDF).empty());
}

}  // namespace
}  // namespace dorvex::aptest
