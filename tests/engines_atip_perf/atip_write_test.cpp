// The ATIP and ADIP scans while writing the disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/commands/rate_runs.h"
#include "drive/tables/sense_table.h"
#include "engines/perf/disc_writing.h"
#include "harness.h"

namespace dorvex::aptest {
namespace {

// Operation codes sent after the last WRITE(10).
std::vector<int> AfterLastWrite(const FakeGrooveDrive& drive) {
  const std::vector<int> ops = drive.Ops();
  std::vector<int> out;
  for (size_t i = ops.size(); i > 0; --i) {
    if (ops[i - 1] == 0x2A) {
      out.assign(ops.begin() + static_cast<long>(i), ops.end());
      break;
    }
  }
  return out;
}

// The closing commands (SYNCHRONIZE CACHE, CLOSE TRACK/SESSION) after the last WRITE(10).
std::vector<int> ClosingAfterLastWrite(const FakeGrooveDrive& drive) {
  std::vector<int> out;
  for (int op : AfterLastWrite(drive)) {
    if (op == 0x35 || op == 0x5B) out.push_back(op);
  }
  return out;
}

// CLOSE TRACK (session bit 0) or CLOSE SESSION (1) commands sent.
int Closings(const FakeGrooveDrive& drive, uint8_t sessionBit) {
  int n = 0;
  for (const Exchange& x : drive.Sent(0x5B)) n += (x.cdb[2] >> 1 & 1) == sessionBit ? 1 : 0;
  return n;
}

void BlankDisc(FakeDisc& d, bool dvd) {
  if (dvd) {
    BlankDvdPlusR(d);
  } else {
    BlankCdR(d);
  }
}

// A sample comes after every write that ends 75 to 750 blocks (ADIP: 16 to 160) past the last
// one: every third 32-block write on a CD, every write on a DVD. Then the disc is closed.
TEST(WriteScan, SamplesFollowTheWritesAndTheDiscIsClosed) {
  const struct {
    const char* name;
    bool dvd;
    int32_t endLba;
    uint32_t nwa;
    int32_t firstSample, sampleStep, lastSample;
  } cases[] = {
      {"ATIP from 0", false, 1000, 0, 96, 96, 960},
      {"ATIP from 3000", false, 4000, 3000, 3096, 96, 3960},
      {"ADIP from 0", true, 300, 0, 32, 32, 288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtipHarness h;
    BlankDisc(h.drive.disc, c.dvd);
    h.drive.disc.nwa = c.nwa;
    h.params.writeFirst = true;
    h.params.endLba = c.endLba;
    h.Run();

    std::vector<int32_t> expected;
    for (int32_t at = c.firstSample; at <= c.lastSample; at += c.sampleStep) expected.push_back(at);
    EXPECT_EQ(Positions(h.results.atipSamples), expected);
    ASSERT_FALSE(h.drive.writes.empty());
    EXPECT_EQ(h.drive.writes.front().first, c.nwa);
    EXPECT_EQ(h.drive.writes.back().first + 32, c.lastSample);
    for (const ScanSample& s : h.results.atipSamples) EXPECT_EQ(s.count3, c.dvd ? 16 : 75);
    // Track at once, never simulated.
    ASSERT_GE(h.drive.writePage.size(), 3u);
    EXPECT_EQ(h.drive.writePage[2] & 0x0F, 1);
    EXPECT_EQ(h.drive.writePage[2] & 0x10, 0);
    EXPECT_EQ(ClosingAfterLastWrite(h.drive), (std::vector<int>{0x35, 0x5B, 0x5B}));
    EXPECT_EQ(h.drive.Sent(0x35).size(), 1u);
    EXPECT_EQ(Closings(h.drive, 0), 1);
    EXPECT_EQ(Closings(h.drive, 1), 1);
    EXPECT_TRUE(Contains(h.Texts(), "Closing ..."));
    EXPECT_EQ(h.status.Last(), "Done.");
    // The write-and-scan never starts or stops the measuring session.
    EXPECT_TRUE(h.drive.Sent(0xDF, 0x01).empty());
  }
}

// A stop between two writes still closes the track and the session.
TEST(WriteScan, StopClosesTheDisc) {
  for (const bool dvd : {false, true}) {
    SCOPED_TRACE(dvd ? "ADIP" : "ATIP");
    AtipHarness h;
    BlankDisc(h.drive.disc, dvd);
    h.params.writeFirst = true;
    h.params.endLba = 100000;
    int writes = 0;
    h.stopWhen = [&](const Exchange& x) { return x.cdb[0] == 0x2A && ++writes == 5; };
    h.Run();
    EXPECT_EQ(h.drive.writes.size(), 5u);
    EXPECT_EQ(ClosingAfterLastWrite(h.drive), (std::vector<int>{0x35, 0x5B, 0x5B}));
    EXPECT_EQ(Closings(h.drive, 1), 1);
    EXPECT_EQ(h.status.Last(), "Cancelled.");
    EXPECT_EQ(h.outcome.end, ScanEnd::kCancelled);
  }
}

// No next writable address (a closed disc, or a track the drive calls full): a clear message,
// nothing written and nothing closed.
TEST(WriteScan, NoWritableAddressWritesNothing) {
  const struct {
    const char* name;
    uint16_t profile;
    uint8_t discStatus;
    bool nwaValid;
  } cases[] = {
      {"closed CD-R", profile::kCdR, 2, true},
      {"CD-R, address not valid", profile::kCdR, 1, false},
      {"DVD+R, address not valid", profile::kDvdPlusR, 1, false},
      {"closed DVD-R", profile::kDvdMinusR, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AtipHarness h;
    h.drive.disc.profile = c.profile;
    h.drive.disc.discStatus = c.discStatus;
    h.drive.disc.nwaValid = c.nwaValid;
    h.params.writeFirst = true;
    h.Run();
    EXPECT_EQ(h.status.Last(), kNotWritableText);
    EXPECT_EQ(h.outcome.end, ScanEnd::kFailed);
    EXPECT_TRUE(h.drive.Sent(0x2A).empty());
    EXPECT_TRUE(h.drive.Sent(0x35).empty());
    EXPECT_TRUE(h.drive.Sent(0x5B).empty());
  }
}

// A DVD+RW that is not formatted gets a full format first; one that cannot be formatted is not
// written.
TEST(WriteScan, UnformattedDvdPlusRw) {
  AtipHarness h;
  h.drive.disc.profile = profile::kDvdPlusRw;
  h.drive.disc.formatted = false;
  h.drive.format.endSense = Sense{3, 0x31, 0x00};
  h.params.writeFirst = true;
  h.Run();
  EXPECT_TRUE(Contains(h.Texts(), "Formatting ..."));
  EXPECT_EQ(h.status.Last(), "Disc is unformatted!");
  EXPECT_TRUE(h.drive.Sent(0x2A).empty());
  EXPECT_TRUE(h.drive.Sent(0x5B).empty());
}

// A drive that stays busy with a long write: the retries stop after their bound, the sense
// is shown, and the disc is closed all the same.
TEST(WriteScan, EndlessLongWriteGivesUpWithTheSense) {
  AtipHarness h;
  BlankDvdPlusR(h.drive.disc);
  h.params.writeFirst = true;
  h.drive.busyWrites = -1;
  h.Run();
  EXPECT_LE(h.drive.Sent(0x2A).size(), kLongWriteRetryLimit + 1);
  EXPECT_EQ(h.status.Last(), DescribeSense(2, 0x04, 0x08));
  EXPECT_EQ(h.outcome.end, ScanEnd::kFailed);
  EXPECT_EQ(Closings(h.drive, 1), 1);
}

}  // namespace
}  // namespace dorvex::aptest
