/*
 * Runs the DVD error-rate scan against a scripted drive through ScanHarness and checks the
 * samples, counters, status texts and drive commands it leaves. The fixture sets up a DVD over LBA
 * 0 to 2000 where each position report moves the pick-up 16 blocks and yields counts 2 and 1. The
 * tests expect combined samples when the PI and PIF sums match (8, 8) and separate PI and PIF
 * lists when they differ (8, 1). Each test changes the drive script (failing spans, jumps, a stuck
 * pick-up, refused seeks or failing commands), calls RunDvd with or without the dual-layer flag,
 * then inspects results, drive log and displays.
 */
#include <gtest/gtest.h>

#include "scan_harness.h"

namespace dorvex {
namespace {

using enginetest::FailSpan;
using enginetest::ScanHarness;

// Positions from `from` to `to` inclusive in steps of `step`, e.g. Every(128, 128, 1920) gives the
// 15 values 128, 256, ..., 1920; empty when from > to.
std::vector<int32_t> Every(int32_t step, int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (int32_t p = from; p <= to; p += step) out.push_back(p);
  return out;
}

class DvdScan : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.drive.disc.dvd = true;
    h_.drive.step = 16;
    // Every reported block gives counts 2 and 1, so a sample summed over 8 blocks holds 16 and 8.
    h_.drive.counts = [](int64_t) { return std::pair<uint16_t, uint16_t>{2, 1}; };
    h_.params.startLba = 0;
    h_.params.endLba = 2000;
  }
  // Sets the combined and separate PI sums together so that only the relation of `pi` to `pif`
  // selects the mode.
  void Sums(int16_t pi, int16_t pif) {
    h_.params.piSum = h_.params.piSumSeparate = pi;
    h_.params.pifSum = pif;
  }
  ScanHarness h_;
};

TEST_F(DvdScan, CombinedSamplesEveryEightEccBlocks) {
  Sums(8, 8);
  h_.RunDvd(false);
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);
  // A sample at the first block at least 120 blocks past the previous one.
  EXPECT_EQ(ScanHarness::Positions(h_.results.dvdSamples), Every(128, 128, 1920));
  for (const ScanSample& s : h_.results.dvdSamples) {
    EXPECT_EQ(s.count1, 16);
    EXPECT_EQ(s.count2, 8);
  }
  EXPECT_TRUE(h_.results.piSamples.empty());
  // Blocks 16 .. 1968: the block at 1984 reaches the end and is not counted.
  EXPECT_EQ(h_.results.samplingCount.load(), 123u);
  EXPECT_EQ(ScanHarness::Chart(h_.results.dvdSamples, ChartCount::kFirst, true).front().label,
            "80");
  EXPECT_EQ(h_.status.Texts(), (std::vector<std::string>{"Starting up drive ...", "Scanning ...",
                                                         "Stoping drive ...", "Done."}));
  // The closing refresh shows the final totals and averages.
  EXPECT_EQ(h_.total1.Text(), std::to_string(15 * 16));
  EXPECT_EQ(h_.average1.Text(), "16.00");
  EXPECT_EQ(h_.average2.Text(), "8.00");
  // A single-layer scan never touches the measuring mode.
  EXPECT_TRUE(h_.drive.Sent(0xDF).empty());
}

TEST_F(DvdScan, PositionsInsideTheLastEccBlockAreIgnored) {
  Sums(8, 8);
  // The drive now reports two positions per 16-block ECC block, yet the count and sample positions
  // match the run with step 16.
  h_.drive.step = 8;
  h_.RunDvd(false);
  EXPECT_EQ(h_.results.samplingCount.load(), 123u);
  EXPECT_EQ(ScanHarness::Positions(h_.results.dvdSamples), Every(128, 128, 1920));
}

TEST_F(DvdScan, SeparateModeWritesPifEveryBlockAndPiEveryEight) {
  // PIF sum 1 against PI sum 8 gives separate lists.
  Sums(8, 1);
  h_.RunDvd(false);
  EXPECT_TRUE(h_.results.dvdSamples.empty());
  EXPECT_EQ(ScanHarness::Positions(h_.results.piSamples), Every(128, 128, 1920));
  // One PIF sample per block (123), one PI sample per 8 blocks (15).
  EXPECT_EQ(ScanHarness::Positions(h_.results.pifSamples), Every(16, 16, 1968));
  EXPECT_EQ(h_.results.pifSamples.front().count1, 1);
  EXPECT_EQ(h_.results.piSamples.front().count1, 16);
  // 15 PI samples of 8 blocks with count 2 each: 120 blocks, total 240; the PIF total is 123
  // blocks of count 1.
  EXPECT_EQ(h_.total1.Text(), std::to_string(2 * 120));
  EXPECT_EQ(h_.total2.Text(), "123");
}

TEST_F(DvdScan, AnUnreadableCombinedSampleNeedsSixteenBlocksPerEccBlockOfTheSum) {
  Sums(8, 8);
  // Block 512 cannot be read: 128 blocks after the sample at 384, so it gets an unreadable
  // sample. Block 400 is only 16 past the sample at 384: no sample.
  for (int64_t failing : {512, 400}) {
    // A fresh harness per case, since a harness is used for one run.
    ScanHarness h;
    h.drive.disc.dvd = true;
    h.drive.step = 16;
    h.params.piSum = h.params.piSumSeparate = h.params.pifSum = 8;
    h.params.endLba = 2000;
    h.drive.failSpans = {FailSpan{failing, 16}};
    h.RunDvd(false);
    std::vector<int32_t> unreadable;
    for (const ScanSample& s : h.results.dvdSamples) {
      if (s.count1 == kUnreadableCount) unreadable.push_back(s.position);
    }
    EXPECT_EQ(unreadable, failing == 512 ? std::vector<int32_t>{512} : std::vector<int32_t>{});
    // The message names the last accepted block before the failure: 1F0h is 496 = 512 - 16 and
    // 180h is 384 = 400 - 16.
    EXPECT_TRUE(h.StatusShown("031100 Unrecovered read error at LBA " +
                              std::string(failing == 512 ? "1F0" : "180") + "h "));
    EXPECT_EQ(h.outcome.end, ScanEnd::kDone);
  }
}

TEST_F(DvdScan, ServoMessagesNameTheLastAcceptedBlock) {
  for (bool dual : {false, true}) {
    ScanHarness h;
    h.drive.disc.dvd = true;
    h.drive.step = 16;
    h.params.endLba = 2000;
    h.drive.disc.layer0Sectors = 100000;
    // Sense 3/09/00 makes the read failure a servo error instead of an unrecovered read error.
    h.drive.failSpans = {FailSpan{512, 16, {3, 0x09, 0x00}}};
    h.RunDvd(dual);
    EXPECT_TRUE(
        h.StatusShown(std::string("Servo error 030900 ") + (dual ? "at" : "after") + " LBA 1F0h"));
  }
}

TEST_F(DvdScan, ASkipBackInSeparateModeMarksOnlyTheDistancesReached) {
  Sums(8, 1);
  // When the pick-up passes 800 it falls back to 700, once.
  h_.drive.jumps = {{800, 700}};
  h_.RunDvd(false);
  // 310h = 784, the last block accepted before the jump.
  EXPECT_TRUE(h_.StatusShown("PUH Skipped at LBA 310h , ignore 1 ECC block !"));
  std::vector<int32_t> pifUnreadable, piUnreadable;
  for (const ScanSample& s : h_.results.pifSamples) {
    if (s.count1 == kUnreadableCount) pifUnreadable.push_back(s.position);
  }
  for (const ScanSample& s : h_.results.piSamples) {
    if (s.count1 == kUnreadableCount) piUnreadable.push_back(s.position);
  }
  EXPECT_EQ(pifUnreadable, std::vector<int32_t>{800});
  EXPECT_TRUE(piUnreadable.empty());
}

TEST_F(DvdScan, OtherFailuresEndWithoutTheClosingRefresh) {
  Sums(8, 8);
  h_.params.endLba = 200000;
  h_.drive.failSpans = {FailSpan{1024, 16, {4, 0x44, 0x00}}};
  h_.RunDvd(false);
  // With sense 4/44/00 the loop ends before 1024, so the last combined sample is the one at 896.
  EXPECT_EQ(h_.results.dvdSamples.back().position, 1024 - 128);
  EXPECT_EQ(h_.status.Last(), "Done.");
  // The displays were last written by a sample report (refresh interval 5: the 6th sample).
  EXPECT_EQ(h_.total1.Text(), std::to_string(6 * 16));
}

// The tests expect a dual-layer scan to switch layers once, stopping and restarting counting
// around the seek.
TEST_F(DvdScan, LayerChangeOnceAtLayerZeroSizeLessTwoHundredFiftySix) {
  Sums(8, 1);
  h_.drive.disc.layers = 2;
  h_.drive.disc.layer0Sectors = 1024;
  h_.params.endLba = 3000;
  h_.RunDvd(true);
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);

  // The first block above 1024 - 256 (784) triggers it; the scan resumes at 1024 + 16.
  std::vector<int64_t> seeks;
  for (const auto& x : h_.drive.Sent(0x2B)) seeks.push_back(enginetest::FakeScanDrive::Lba(x));
  // Two seeks to 1040 = 1024 + 16, the first block of layer 1 after the change.
  EXPECT_EQ(std::count(seeks.begin(), seeks.end(), 1040), 2);
  const auto fua = h_.drive.Sent(0x28);
  ASSERT_FALSE(fua.empty());
  // Byte 1 of the last READ(10) carries 0x08, and it reads at 1040.
  EXPECT_EQ(fua.back().cdb[1], 0x08);
  EXPECT_EQ(enginetest::FakeScanDrive::Lba(fua.back()), 1040);

  const std::vector<int32_t> pif = ScanHarness::Positions(h_.results.pifSamples);
  const auto at = std::find(pif.begin(), pif.end(), 784);
  ASSERT_NE(at, pif.end());
  EXPECT_EQ(at[1], 1040);
  // Counting stops for the change, starts again after it, and is left at the end.
  std::vector<uint8_t> sessions;
  // Byte 2 of each DiagSession call (0xDF sub 0x01): 1 starts counting, 0 stops it.
  for (const auto& x : h_.drive.Sent(0xDF, 0x01)) sessions.push_back(x.cdb[2]);
  EXPECT_EQ(sessions, (std::vector<uint8_t>{1, 0, 1}));
}

TEST_F(DvdScan, AFailedSeekOfTheLayerChangeEndsTheLoopOutOfMeasuringMode) {
  Sums(8, 8);
  h_.drive.disc.layers = 2;
  h_.drive.disc.layer0Sectors = 1024;
  h_.params.endLba = 3000;
  // Any seek at or past 1040 fails, so the layer change cannot land.
  h_.drive.seeksFailFrom = 1040;
  h_.RunDvd(true);
  std::vector<uint8_t> sessions;
  for (const auto& x : h_.drive.Sent(0xDF, 0x01)) sessions.push_back(x.cdb[2]);
  // Counting was started once and never stopped or restarted.
  EXPECT_EQ(sessions, std::vector<uint8_t>{1});
  // The last combined sample before the change: 6 * 128 = 768.
  EXPECT_EQ(h_.results.dvdSamples.back().position, 768);
  // Layer 1 was never reached: not "Done.".
  EXPECT_EQ(h_.status.Last(), "Seek error at LBA 410h , scan stopped !");
  EXPECT_EQ(h_.outcome.end, ScanEnd::kFailed);
}

TEST_F(DvdScan, ADriveThatNeverAnswersTheStatusReadIsNotDone) {
  // The error report command (0xF3) fails with sense 5/20/00.
  h_.drive.callFailures = {{0xF3, -1, 1, {5, 0x20, 0x00}}};
  h_.RunDvd(false);
  // The last status begins with the sense as six hex digits.
  EXPECT_EQ(h_.status.Last().rfind("052000", 0), 0u) << h_.status.Last();
  EXPECT_EQ(h_.outcome.end, ScanEnd::kFailed);
  EXPECT_TRUE(h_.results.pifSamples.empty());
  EXPECT_EQ(h_.drive.Sent(0x1B).back().cdb[4], 0x00);  // the disc is still stopped
}

TEST_F(DvdScan, RecoveryStopsAtTheEndOfTheRange) {
  Sums(8, 1);
  // Blocks 1500 and beyond fail up to and past the end of the range.
  h_.drive.failSpans = {FailSpan{1500, 100000}};
  h_.RunDvd(false);
  EXPECT_EQ(h_.outcome.end, ScanEnd::kDone);
  // No seek made while recovering goes to or past endLba.
  for (const auto& x : h_.drive.Sent(0x2B)) EXPECT_LT(enginetest::FakeScanDrive::Lba(x), 2000);
  EXPECT_LT(h_.results.pifSamples.back().position, 2000);
}

TEST_F(DvdScan, ADriveThatStopsMovingEndsTheScan) {
  Sums(8, 1);
  // The pick-up stops moving at 1024 = 400h.
  h_.drive.stuckAt = 1024;
  h_.RunDvd(false);
  EXPECT_EQ(h_.status.Last(), "No progress after LBA 400h , scan stopped !");
  EXPECT_EQ(h_.outcome.end, ScanEnd::kFailed);
}

TEST_F(DvdScan, StopKeepsTheSamplesAndRefreshesTheDisplays) {
  Sums(8, 1);
  h_.params.endLba = 200000;
  h_.drive.onCommand = [this](const testing::Exchange&) {
    // Asks for a stop once the third PI sample (at 384) has been written.
    if (h_.results.piSamples.size() == 3) h_.stop = true;
  };
  h_.RunDvd(false);
  EXPECT_EQ(h_.results.piSamples.size(), 3u);
  EXPECT_EQ(h_.status.Last(), "Cancelled.");
  EXPECT_EQ(h_.total1.Text(), std::to_string(3 * 16));
  // The position is shown in decimal: 400 is the block after 384.
  EXPECT_EQ(h_.position.Text(), "400");  // the block read when the stop came
}

TEST_F(DvdScan, FailedSpeedSettingEndsSilently) {
  // SET CD SPEED (0xBB) fails, before any scanning starts.
  h_.drive.callFailures = {{0xBB, -1, 1, {5, 0x24, 0x00}}};
  h_.RunDvd(false);
  EXPECT_EQ(h_.status.Texts(), std::vector<std::string>{"Starting up drive ..."});
  EXPECT_EQ(h_.outcome.end, ScanEnd::kFailed);
  // No error report was ever requested.
  EXPECT_TRUE(h_.drive.Sent(0xF3).empty());
}

}  // namespace
}  // namespace dorvex
