// Timed read and write runs on the drive's clock, and writes that wait out a long write.

#include "drive/commands/rate_runs.h"

#include <gtest/gtest.h>

#include "drive/commands/test_pattern.h"
#include "recording_drive.h"

namespace dorvex {
namespace {

using cmdtest::Cdb12;
using cmdtest::Check;
using cmdtest::Good;
using cmdtest::RecordingDrive;

// Each recorded command advances the drive's virtual clock by this many nanoseconds, so four timed
// commands take 40 ms.
constexpr int64_t kTenMs = 10'000'000;

// Reads the big-endian 32-bit block address from CDB bytes 2 to 5, where the seek, read and write
// commands below carry it.
uint32_t CdbLba(const cmdtest::Sent& s) {
  return uint32_t{s.cdb[2]} << 24 | uint32_t{s.cdb[3]} << 16 | uint32_t{s.cdb[4]} << 8 | s.cdb[5];
}

// The seek and the read-ahead come before the timer starts. With six commands sent but only 40 ms
// counted, the rate covers just the four timed reads.
TEST(MeasureReadRate, SeeksReadsAheadThenTimesTheCommands) {
  RecordingDrive drive;
  drive.script().commandNanos = kTenMs;
  // 4 commands of 32 blocks (256 kB) in 40 ms.
  EXPECT_NEAR(MeasureReadRate(drive.dev(), 100, 4, 32), 6400.0, 1e-6);
  const auto& sent = drive.sent();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0].cdb, Cdb12({0x2B, 0, 0, 0, 0, 100}));
  // The read-ahead starts one command's length before the first timed block (100 - 32 = 68) and
  // ends where the timed reads begin.
  EXPECT_EQ(sent[1].cdb, Cdb12({0x28, 0, 0, 0, 0, 68, 0, 0, 32}));
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sent[2 + i].cdb[0], 0x28);
    // The timed reads run back to back: 100, 132, 164 and 196. Each one moves 32 blocks of 2048
    // bytes, which is 65536 bytes.
    EXPECT_EQ(CdbLba(sent[2 + i]), 100 + 32 * i);
    EXPECT_EQ(sent[2 + i].cdb[8], 32);
    EXPECT_EQ(sent[2 + i].length, 65536u);
  }
}

// With start 32 and 16-block commands no read-ahead is sent. Only three commands go out, and the
// second is already the first timed read at 32.
TEST(MeasureReadRate, NoReadAheadNearTheStart) {
  RecordingDrive drive;
  drive.script().commandNanos = kTenMs;
  EXPECT_GT(MeasureReadRate(drive.dev(), 32, 2, 16), 0.0);
  ASSERT_EQ(drive.sent().size(), 3u);
  EXPECT_EQ(drive.sent()[1].cdb[0], 0x28);
  EXPECT_EQ(CdbLba(drive.sent()[1]), 32u);
}

// The fourth queued reply fails the second timed read. The run stops there with rate 0, keeps that
// command's sense and leaves the rate timer stopped.
TEST(MeasureReadRate, ZeroWhenACommandFailsOrNoTimePassed) {
  RecordingDrive failing;
  failing.script().commandNanos = kTenMs;
  failing.Queue(Good());  // seek
  failing.Queue(Good());  // read ahead
  failing.Queue(Good());
  failing.Queue(Check(3, 0x11, 0x00));
  EXPECT_EQ(MeasureReadRate(failing.dev(), 1000, 5, 32), 0.0);
  EXPECT_EQ(failing.sent().size(), 4u);
  EXPECT_TRUE(failing.dev().SenseIs(3, 0x11, 0x00));
  EXPECT_FALSE(failing.dev().RateTimer().Running());

  // With commandNanos left at 0 no time passes on the clock, and the rate is reported as 0.
  RecordingDrive instant;
  EXPECT_EQ(MeasureReadRate(instant.dev(), 1000, 5, 32), 0.0);
}

TEST(MeasureWriteRate, RestampsEachCommandAndCountsRetriedBlocksOnce) {
  RecordingDrive drive;
  drive.script().commandNanos = kTenMs;
  AtapiDevice& dev = drive.dev();
  // Prepares 25 stamped blocks in the data-out buffer and returns the payload sum that
  // MeasureWriteRate needs to re-stamp them per command.
  const uint16_t sum = FillTestPattern(dev, 0, 25, true, true, 0);
  drive.Queue(Good());
  drive.Queue(Check(2, 0x04, 0x08));
  drive.Queue(Check(2, 0x04, 0x07));
  drive.Queue(Good());
  drive.Queue(Good());
  const double rate = MeasureWriteRate(dev, 1000, 3, sum, true, 25);

  const auto& sent = drive.sent();
  ASSERT_EQ(sent.size(), 5u);
  // The second command meets two long-write replies (2/04/08, then 2/04/07). It is sent three
  // times at 1025 before the run moves on to 1050.
  const uint32_t expectedLba[] = {1000, 1025, 1025, 1025, 1050};
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].cdb[0], 0x2A);
    EXPECT_EQ(CdbLba(sent[i]), expectedLba[i]);
    EXPECT_EQ(sent[i].cdb[8], 25);
    ASSERT_EQ(sent[i].dataOut.size(), 25u * 2048);
    // The last block of each command carries its own address.
    const uint8_t* last = sent[i].dataOut.data() + 24 * 2048;
    // Only address bytes 2 and 3 are checked, since each expected address (1024 to 1074) fits in
    // 16 bits.
    EXPECT_EQ(uint32_t{last[2]} << 8 | last[3], expectedLba[i] + 24);
  }
  // 75 blocks (150 kB) in five commands and two 1 ms pauses.
  EXPECT_NEAR(rate, 150.0 / 0.052, 1e-6);
}

// A failure that is not a long write ends the run after its first command. The rate is 0 and the
// sense stays readable.
TEST(MeasureWriteRate, ZeroOnAnotherFailure) {
  RecordingDrive drive;
  drive.script().commandNanos = kTenMs;
  drive.Queue(Check(3, 0x0C, 0x00));
  EXPECT_EQ(MeasureWriteRate(drive.dev(), 0, 3, 0, false, 32), 0.0);
  EXPECT_EQ(drive.sent().size(), 1u);
  EXPECT_TRUE(drive.dev().SenseIs(3, 0x0C, 0x00));
}

// Every command answers long write in progress. The run gives up after the first attempt plus
// kLongWriteRetryLimit retries, returns 0 and keeps that sense.
TEST(MeasureWriteRate, EndsOnADriveThatStaysBusy) {
  RecordingDrive drive;
  drive.script().fallback = Check(2, 0x04, 0x08);
  EXPECT_EQ(MeasureWriteRate(drive.dev(), 0, 3, 0, false, 1), 0.0);
  EXPECT_EQ(drive.sent().size(), kLongWriteRetryLimit + 1);
  EXPECT_TRUE(drive.dev().SenseIs(2, 0x04, 0x08));
}

TEST(Write10Retrying, RetriesLongWritesWithinTheBound) {
  struct Case {
    const char* name;
    std::vector<cmdtest::Reply> replies;
    uint32_t limit;
    bool ok;
    size_t commands;
  };
  const Case cases[] = {
      {"first time", {Good()}, 5, true, 1},
      {"after long writes", {Check(2, 4, 8), Check(2, 4, 7), Good()}, 5, true, 3},
      {"bound reached", {Check(2, 4, 8), Check(2, 4, 8), Check(2, 4, 8)}, 2, false, 3},
      {"other failure", {Check(2, 4, 8), Check(3, 0x0C, 0)}, 5, false, 2},
      {"not ready otherwise", {Check(2, 4, 1)}, 5, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDrive drive;
    // Any command beyond the queued replies still sees a long write. A case that stops too late
    // would send more commands than it expects.
    drive.script().fallback = Check(2, 4, 8);
    for (const cmdtest::Reply& r : c.replies) drive.Queue(r);
    // The last queued reply is the one whose sense must survive a failed write.
    const cmdtest::Reply last = c.replies.back();
    EXPECT_EQ(Write10Retrying(drive.dev(), {.lba = 500, .blocks = 32, .blockSize = 2048}, c.limit),
              c.ok);
    ASSERT_EQ(drive.sent().size(), c.commands);
    // Retries resend the same command, so every attempt addresses block 500.
    for (const cmdtest::Sent& s : drive.sent()) EXPECT_EQ(CdbLba(s), 500u);
    if (!c.ok) {
      EXPECT_TRUE(drive.dev().SenseIs(last.sense->key, last.sense->asc, last.sense->ascq));
    }
  }
}

}  // namespace
}  // namespace dorvex
