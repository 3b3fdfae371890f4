// The transfer-rate test, read and write, and the thread's test kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/tables/sense_table.h"
#include "engines/perf/disc_writing.h"
#include "engines/perf/perf_params.h"
#include "engines/results/atip_csv.h"
#include "harness.h"

namespace dorvex::aptest {
namespace {

// A recorded disc of `blocks` blocks, one track.
void Recorded(FakeDisc& d, uint16_t profile, int64_t blocks) {
  d = FakeDisc{};
  d.profile = profile;
  d.discStatus = 2;
  d.lastSessionComplete = true;
  d.trackSize = static_cast<uint32_t>(blocks);
  d.readableEnd = d.writableEnd = blocks;
}

// A blank disc written from `nwa`, with room for `room` blocks.
void Blank(FakeDisc& d, uint16_t profile, uint32_t nwa, int64_t room) {
  d = FakeDisc{};
  d.profile = profile;
  d.nwa = nwa;
  d.trackSize = static_cast<uint32_t>(nwa + room);
  d.readableEnd = d.writableEnd = nwa + room;
}

std::vector<int> Closes(const FakeGrooveDrive& drive) {
  std::vector<int> out;
  for (const Exchange& x : drive.Sent(0x5B)) out.push_back(x.cdb[2]);
  return out;
}

// Points are labelled with their number on a CD and with the gigabyte they stand at on a DVD;
// a DVD write starts counting at the gigabyte of its first block.
TEST(TransferRate, PointLabels) {
  const struct {
    const char* name;
    uint16_t profile;
    bool write;
    uint32_t nwa;
    int64_t blocks;
    std::vector<std::string> firstLabels;
  } cases[] = {
      {"CD read", profile::kCdRom, false, 0, 40000, {"00", "01"}},
      {"DVD read", profile::kDvdPlusR, false, 0, 60000, {"0.00G", "0.02G"}},
      {"CD write", profile::kCdR, true, 0, 12000, {"00", "01"}},
      {"DVD write from 524288", profile::kDvdPlusR, true, 524288, 40000, {"1.00G", "1.02G"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PerfHarness h;
    if (c.write) {
      Blank(h.drive.disc, c.profile, c.nwa, c.blocks);
    } else {
      Recorded(h.drive.disc, c.profile, c.blocks);
    }
    h.params.writeTest = c.write;
    h.params.testKind = PerfTestKind::kTransferRate;
    // A range that ends half-way: the test runs on to the end of the disc.
    h.params.endLba = static_cast<int32_t>(PerfRangeEnd((c.nwa + c.blocks) / 2));
    h.Run();

    const std::vector<std::string> labels = h.Labels();
    ASSERT_GE(labels.size(), c.firstLabels.size());
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 2), c.firstLabels);
    for (const RatePoint& p : h.results.ratePoints) EXPECT_GT(p.rate, 0.0);
    EXPECT_EQ(h.status.Last(), "Done.");
    EXPECT_EQ(h.endRate.Text(), h.currentRate.Text());
    EXPECT_NE(h.startRate.Text(), "0.0");
    // Progress stays at 100 where the test runs past the range.
    EXPECT_EQ(h.progress.Text(), "100.0");
    EXPECT_LE(h.state.progress, 100.0f);
    EXPECT_EQ(Contains(h.Texts(), "Closing ..."), c.write);
    if (c.write) {
      EXPECT_EQ(h.drive.writes.front().first, c.nwa);
      EXPECT_EQ(Closes(h.drive), (std::vector<int>{1, 2}));
    } else {
      EXPECT_TRUE(h.drive.Sent(0x2A).empty());
    }
  }
}

// A CD too short for the read warm-up ends with the sense of the failing read.
TEST(TransferRate, ShortCdEndsWithTheSenseText) {
  PerfHarness h;
  Recorded(h.drive.disc, profile::kCdRom, 19000);
  h.params.testKind = PerfTestKind::kTransferRate;
  h.Run();
  EXPECT_EQ(h.status.Last(), DescribeSense(5, 0x21, 0x00));
  ASSERT_EQ(h.outcomes.size(), 1u);
  EXPECT_EQ(h.outcomes[0].end, ScanEnd::kFailed);
  EXPECT_TRUE(h.results.ratePoints.empty());
}

// A stop while writing closes the tracks and the session, with or without simulation.
TEST(TransferRate, StopWhileWritingClosesTheDisc) {
  const struct {
    const char* name;
    uint16_t profile;
    bool simulation;
    int stopAt;  // WRITE(10) commands
  } cases[] = {
      {"CD, warm-up", profile::kCdR, false, 10},
      {"CD, streaming", profile::kCdR, false, 200},
      {"DVD, streaming, simulated", profile::kDvdPlusR, true, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PerfHarness h;
    Blank(h.drive.disc, c.profile, 0, 400000);
    h.params.writeTest = true;
    h.params.simulation = c.simulation;
    h.params.testKind = PerfTestKind::kTransferRate;
    int writes = 0;
    h.stopWhen = [&](const Exchange& x) { return x.cdb[0] == 0x2A && ++writes == c.stopAt; };
    h.Run();
    EXPECT_EQ(Closes(h.drive), (std::vector<int>{1, 2}));
    EXPECT_EQ(h.drive.Ops().back(), 0x5B);
    EXPECT_EQ(h.status.Last(), "Cancelled.");
    ASSERT_GE(h.drive.writePage.size(), 3u);
    EXPECT_EQ((h.drive.writePage[2] & 0x10) != 0, c.simulation);
  }
}

// An unformatted DVD+RW is formatted first, and only a format that ends with the drive ready
// counts: an aborted format, a removed disc or a rejected command leave it unwritten.
TEST(TransferRate, DvdPlusRwFormatsFirst) {
  const struct {
    const char* name;
    FormatBehaviour format;
    bool written;
  } cases[] = {
      {"format succeeds", {false, 3, std::nullopt}, true},
      {"FORMAT UNIT rejected", {true, 0, std::nullopt}, false},
      {"format aborts", {false, 2, Sense{3, 0x31, 0x00}}, false},
      {"disc removed", {false, 2, Sense{2, 0x3A, 0x00}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PerfHarness h;
    Blank(h.drive.disc, profile::kDvdPlusRw, 0, 30000);
    h.drive.disc.formatted = false;
    h.drive.format = c.format;
    h.params.writeTest = true;
    h.params.testKind = PerfTestKind::kTransferRate;
    h.Run();
    EXPECT_TRUE(Contains(h.Texts(), "Formatting ..."));
    EXPECT_EQ(h.drive.Sent(0x04).empty(), false);
    EXPECT_EQ(!h.drive.writes.empty(), c.written);
    if (c.written) {
      EXPECT_TRUE(Contains(h.Texts(), "Testing ..."));
      EXPECT_EQ(h.drive.writes.front().first, 0);
      ASSERT_GE(h.drive.writePage.size(), 4u);
      EXPECT_NE(h.drive.writePage[3] & 0x20, 0);  // fixed packet
      EXPECT_EQ(h.status.Last(), "Done.");
    } else {
      EXPECT_EQ(h.status.Last(), kUnformattedText);
      EXPECT_TRUE(h.drive.Sent(0x2A).empty());
      EXPECT_TRUE(h.drive.Sent(0x5B).empty());
    }
  }
}

// No next writable address: a clear message, nothing written or closed.
TEST(TransferRate, NoWritableAddressWritesNothing) {
  for (const uint16_t p : {profile::kCdR, profile::kDvdMinusR, profile::kDvdPlusR}) {
    SCOPED_TRACE(p);
    PerfHarness h;
    Blank(h.drive.disc, p, 0, 30000);
    h.drive.disc.nwaValid = false;
    h.params.writeTest = true;
    h.params.testKind = PerfTestKind::kTransferRate;
    h.Run();
    EXPECT_EQ(h.status.Last(), kNotWritableText);
    EXPECT_TRUE(h.drive.Sent(0x2A).empty());
    EXPECT_TRUE(h.drive.Sent(0x5B).empty());
  }
}

// A failed write in the warm-up is a write error: the cache is flushed and the failing
// command's sense shown (not the flush's).
TEST(TransferRate, WarmUpWriteErrorShowsTheWritesSense) {
  const struct {
    const char* name;
    uint16_t profile;
    int busyWrites;
    Sense sense;
  } cases[] = {
      {"CD, medium error", profile::kCdR, 0, {3, 0x0C, 0x00}},
      {"DVD, endless long write", profile::kDvdPlusR, -1, {2, 0x04, 0x08}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PerfHarness h;
    Blank(h.drive.disc, c.profile, 0, 30000);
    h.drive.busyWrites = c.busyWrites;
    if (c.busyWrites == 0) h.drive.callFailures.push_back({0x2A, -1, 3, c.sense});
    h.params.writeTest = true;
    h.params.testKind = PerfTestKind::kTransferRate;
    h.Run();
    EXPECT_EQ(h.status.Last(), DescribeSense(c.sense.key, c.sense.asc, c.sense.ascq));
    EXPECT_EQ(h.drive.Ops().back(), 0x35);
    EXPECT_TRUE(h.drive.Sent(0x5B).empty());
  }
}

// Kind 0 runs the transfer rate and then the full stroke, 1/3 stroke and random seeks.
TEST(PerfThreadKinds, AllRunsItsPartsInOrder) {
  PerfHarness h;
  Recorded(h.drive.disc, profile::kCdRom, 40000);
  h.params.endLba = static_cast<int32_t>(PerfRangeEnd(40000));
  h.params.testKind = PerfTestKind::kAll;
  h.Run();
  std::vector<PerfPart> parts;
  for (const PerfPartOutcome& o : h.outcomes) {
    parts.push_back(o.part);
    EXPECT_EQ(o.end, ScanEnd::kDone);
  }
  EXPECT_EQ(parts, (std::vector<PerfPart>{PerfPart::kTransferRate, PerfPart::kFullStroke,
                                          PerfPart::kOneThird, PerfPart::kRandom}));
  EXPECT_EQ(h.Texts().front(), "Startup drive ...");
  // The layer-to-layer displays show the cleared result.
  EXPECT_EQ(h.ltlAvg.Text(), "0.0");
  EXPECT_NE(h.fullAvg.Text(), "0.0");
}

TEST(PerfThreadKinds, UnknownKindOrRangeIsRefused) {
  for (const auto& [kind, end, text] : {std::tuple{5, 1000, "Unknown performance test !"},
                                        std::tuple{6, 0, "Test range error !"}}) {
    PerfHarness h;
    h.params.testKind = static_cast<PerfTestKind>(kind);
    h.params.endLba = end;
    h.Run();
    EXPECT_EQ(h.status.Last(), text);
    EXPECT_TRUE(h.outcomes.empty());
    EXPECT_TRUE(h.drive.Sent(0x28).empty());
  }
}

TEST(PerfRange, EndIsLoweredToAMultipleOf32Less32) {
  EXPECT_EQ(PerfRangeEnd(0x1000), 0xFE0);
  EXPECT_EQ(PerfRangeEnd(0x101F), 0xFE0);
  EXPECT_EQ(PerfRangeEnd(0x1020), 0x1000);
}

TEST(ResultFiles, AtipCsvAndRateCurve) {
  EXPECT_EQ(AtipCsvText({{4500, 2, 1, 75}, {4575, 0, 0, 0}, {-1, 2147483647, 3, 16}}),
            "4500,2,1,75\r\n4575,0,0,0\r\n-1,2147483647,3,16\r\n");
  EXPECT_EQ(RateCurveCsvText({{8.3, "00"}, {16.0, "0.02G"}}), "00,8.30\r\n0.02G,16.00\r\n");
}

}  // namespace
}  // namespace dorvex::aptest
