/*
 * Runs the error-rate scan thread against a fake scan drive and checks the commands it sends, the
 * samples it stores and the status texts it reports. SetUp fills the parameters with a 0 to 1500
 * range and valid sums. RunThread builds a BlerThread over the recorder and the shared stop flag,
 * runs it to completion and keeps its outcome. Parameter checks must refuse bad input before any
 * drive command.
 */
#include "engines/bler/bler_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "fake_scan_drive.h"
#include "support/scan_targets.h"

namespace dorvex {
namespace {

using enginetest::FakeScanDrive;

class BlerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params_.device = &drive_.Dev();
    params_.results = results_.get();
    params_.startLba = 0;
    params_.endLba = 1500;
    params_.piSum = params_.piSumSeparate = 8;
    params_.pifSum = 1;
  }
  // Runs a thread to its end.
  void RunThread() {
    BlerThread thread(params_, TestFrame(recorder_.reporter, stop_));
    thread.Run();
    // The outcome is copied out before the thread object goes out of scope.
    outcome_ = thread.Outcome();
  }

  FakeScanDrive drive_;
  TestParams::ErrorRate params_;
  std::unique_ptr<TestResults> results_ = std::make_unique<TestResults>();
  testing::Recorder<testing::ScanFields> recorder_;
  // A reference into the recorder, so assigning a fresh RecordedStatus to it clears the recorder's
  // texts between cases.
  testing::RecordedStatus& status_ = recorder_.status;
  std::atomic<bool> stop_{false};
  ScanOutcome outcome_;
};

TEST_F(BlerThreadTest, NoDeviceEndsAtOnce) {
  // Without a device the thread neither reports a text nor sends a command.
  params_.device = nullptr;
  RunThread();
  EXPECT_EQ(outcome_.end, ScanEnd::kNotRun);
  EXPECT_TRUE(status_.Texts().empty());
  EXPECT_TRUE(drive_.Log().empty());
}

TEST_F(BlerThreadTest, PicksTheRoutineFromDiscAndDriveKinds) {
  const struct {
    const char* name;
    bool dvd;
    uint8_t layers;
    bool dvdRomDrive;
    bool statusReads;     // F3 commands
    bool vendorCounters;  // DF 82 reads
    bool layerChange;     // DF 01 01 during the scan
  } cases[] = {
      {"CD on a writer", false, 1, false, false, true, false},
      {"CD on a DVD-ROM drive", false, 1, true, true, false, false},
      {"DVD, one layer", true, 1, false, true, false, false},
      {"DVD, two layers", true, 2, false, true, false, true},
      // A layer count that cannot be read is not two layers.
      {"DVD, no layer count", true, 0, false, true, false, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own drive and results, so commands and samples never mix across cases.
    // The drive step is 16 for DVD and 25 for CD.
    FakeScanDrive drive;
    drive.disc.dvd = c.dvd;
    drive.disc.layers = c.layers;
    drive.disc.layer0Sectors = 1024;
    drive.disc.dvdRomDrive = c.dvdRomDrive;
    drive.step = c.dvd ? 16 : 25;
    params_.device = &drive.Dev();
    results_ = std::make_unique<TestResults>();
    params_.results = results_.get();
    status_ = testing::RecordedStatus{};
    RunThread();
    EXPECT_EQ(outcome_.end, ScanEnd::kDone) << c.name;
    EXPECT_EQ(status_.Last(), "Done.") << c.name;
    EXPECT_EQ(!drive.Sent(0xF3).empty(), c.statusReads) << c.name;
    EXPECT_EQ(!drive.Sent(0xDF, 0x82).empty(), c.vendorCounters) << c.name;
    bool changed = false;
    // The layer change shows as a 0x28 command with 0x08 in its second byte.
    for (const auto& x : drive.Sent(0x28)) changed |= x.cdb[1] == 0x08;
    EXPECT_EQ(changed, c.layerChange) << c.name;
    const bool anySamples = !results_->cdSamples.empty() || !results_->piSamples.empty();
    EXPECT_TRUE(anySamples) << c.name;
  }
}

TEST_F(BlerThreadTest, SumsOutsideTheRangeAreRefusedOnADvd) {
  drive_.disc.dvd = true;
  // Zero or negative PIF sums must be refused with a text before any F3 command.
  for (int16_t bad : {int16_t{0}, int16_t{-3}}) {
    params_.pifSum = bad;
    status_ = testing::RecordedStatus{};
    drive_.ClearLog();
    RunThread();
    EXPECT_EQ(outcome_.end, ScanEnd::kFailed);
    EXPECT_EQ(status_.Last(), "PI/PIF sum must be between 1 and 32767 !");
    EXPECT_TRUE(drive_.Sent(0xF3).empty());
  }
  // Valid sums run from 1 to 32767 inclusive.
  EXPECT_FALSE(BlerThread::SumValid(32768));
  EXPECT_TRUE(BlerThread::SumValid(32767));
  EXPECT_TRUE(BlerThread::SumValid(1));
}

TEST_F(BlerThreadTest, AnEmptyRangeIsRefused) {
  // A start equal to the end counts as an empty range, refused with one text before any command.
  params_.startLba = params_.endLba = 500;
  RunThread();
  EXPECT_EQ(status_.Texts(), std::vector<std::string>{"Test range error !"});
  EXPECT_TRUE(drive_.Log().empty());
}

TEST_F(BlerThreadTest, TheStopFlagStopsTheScanKeepingTheSamples) {
  drive_.disc.dvd = true;
  drive_.step = 16;
  params_.endLba = 400000;
  drive_.onCommand = [&](const testing::Exchange&) {
    // The flag is raised from the drive's command hook once 10 PIF samples exist. A sample from a
    // command already under way may still be stored, hence up to 11.
    if (results_->pifSamples.size() >= 10) stop_.store(true);
  };
  RunThread();
  EXPECT_EQ(outcome_.end, ScanEnd::kCancelled);
  EXPECT_EQ(status_.Last(), "Cancelled.");
  EXPECT_GE(results_->pifSamples.size(), 10u);
  EXPECT_LE(results_->pifSamples.size(), 11u);
}

}  // namespace
}  // namespace dorvex
