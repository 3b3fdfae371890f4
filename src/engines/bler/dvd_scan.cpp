// DVD PI/PIF scan: the status read returns the ECC block the drive has reached with its PI and
// PIF counts; the routine sums them over a number of ECC blocks per sample, in one combined
// list or in separate PI and PIF lists.
#include <algorithm>
#include <optional>
#include <string>

#include "drive/commands/mmc.h"
#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "drive/identify/disc_kind.h"
#include "drive/tables/sense_table.h"
#include "engines/bler/cd_scan.h"
#include "engines/bler/routines.h"
#include "engines/frame/scan_speed.h"
#include "engines/frame/speed_meter.h"
#include "engines/frame/stall_guard.h"
#include "system/hi_timer.h"

namespace dorvex {

namespace {

constexpr int64_t kEccBlock = 16;
constexpr double kDvdWarmUpSeconds = 10.0;
constexpr uint16_t kWarmUpBlocks = 32;
// The layer change starts this many blocks before the end of layer 0 and resumes 16 blocks
// into layer 1.
constexpr int64_t kLayerChangeAhead = 256;
// Once changed, the boundary moves beyond the range so the change happens once.
constexpr int64_t kBoundaryDone = 1056;

int32_t SampleCount(int64_t sum) {
  return static_cast<int32_t>(std::min<int64_t>(sum, kUnreadableCount - 1));
}

class DvdScan {
 public:
  DvdScan(BlerRun& run, bool dualLayer)
      : run_(run),
        dev_(run.Dev()),
        p_(run.Params()),
        s_(run.State()),
        dual_(dualLayer),
        separate_(p_.piSumSeparate != p_.pifSum),
        speed_(dev_.GetClock(), kDvdSpeedWindow),
        stall_(dev_.GetClock(), kStallSeconds, kStallPolls) {}

  void Run();

 private:
  enum class Exit { kRefresh, kNoRefresh };

  bool WarmUp();
  Exit Loop();
  // One ECC block is given up.
  bool Recover(const std::string& message);
  void NewBlock(int64_t L, const DvdErrorReport& report);
  bool ChangeLayer();
  void ClosingRefresh();
  void EndSteps();

  void CombinedSample(int64_t L, int32_t pi, int32_t pif);
  void PiSample(int64_t L, int32_t pi);
  void PifSample(int64_t L, int32_t pif);

  BlerRun& run_;
  AtapiDevice& dev_;
  TestParams::ErrorRate& p_;
  BlerState& s_;
  bool dual_;
  bool separate_;
  SpeedMeter speed_;
  StallGuard stall_;

  int64_t r_ = 0;  // last accepted position
  int64_t refCombined_ = 0;
  int64_t refPi_ = 0;
  int64_t refPif_ = 0;
  int64_t sumPi_ = 0;
  int64_t sumPif_ = 0;
  int64_t d1_ = 0, d2_ = 0, d3_ = 0;  // sample distances
  int64_t boundary_ = 0;              // layer-0 size on a dual-layer disc
};

void DvdScan::Run() {
  d1_ = p_.piSum * kEccBlock - 8;
  d2_ = p_.piSumSeparate * kEccBlock - 8;
  d3_ = p_.pifSum * kEccBlock - 8;
  s_.Reset(p_.piSumSeparate, p_.pifSum);
  if (p_.results != nullptr) p_.results->samplingCount = 0;

  run_.Status("Starting up drive ...");
  dev_.WaitWhileUnitAttention();
  StartSpindle(dev_);
  boundary_ = static_cast<int64_t>(p_.endLba) + kBoundaryDone;
  if (dual_) {
    // Without the layer-0 size there is nowhere to change layers; the drive is left to cross
    // the boundary on its own.
    const uint32_t layer0 = Layer0Sectors(dev_, true);
    if (layer0 != 0) boundary_ = layer0;
  }
  Seek10(dev_, static_cast<uint32_t>(p_.startLba), 0);
  if (!SetScanSpeed(dev_, p_.speed, true)) return run_.Fail("Unable to set the speed");

  if (!WarmUp()) return EndSteps();
  if (!HasDataBuffer(dev_)) return EndSteps();
  Seek10(dev_, static_cast<uint32_t>(p_.startLba), 0);
  run_.Status("Scanning ...");
  speed_.StartTimer();

  r_ = refCombined_ = refPi_ = refPif_ = p_.startLba;
  if (Loop() == Exit::kRefresh) ClosingRefresh();
  EndSteps();
}

// Reads 32 blocks at a time from the start of the range for 10 seconds; after a failed read
// it goes on from the second group. False when stopped.
bool DvdScan::WarmUp() {
  HiTimer timer(dev_.GetClock());
  timer.Start(true);
  int64_t i = 0;
  while (timer.LapSeconds() < kDvdWarmUpSeconds) {
    if (run_.Stopped()) return false;
    const int64_t lba = p_.startLba + kWarmUpBlocks * i;
    ++i;
    if (!Read10(dev_, 0, static_cast<uint32_t>(lba), kWarmUpBlocks, 0)) i = 1;
  }
  return true;
}

void DvdScan::EndSteps() {
  run_.CloseMeasuring();
  run_.Status("Stoping drive ...");
  StopSpindle(dev_);
  run_.Finish();
}

DvdScan::Exit DvdScan::Loop() {
  stall_.Reset();
  for (;;) {
    if (run_.Stopped()) return Exit::kRefresh;
    if (stall_.Stalled(r_)) {
      const std::string message = "No progress after LBA " + LbaHex(r_) + "h , scan stopped !";
      run_.Status(message);
      run_.FailShown(message);
      return Exit::kRefresh;
    }
    if (!ErrorReport(dev_, kErrorReportStatus)) {
      std::string message;
      if (dev_.SenseIs(3, 0x09, 0x00)) {
        message = std::string("Servo error 030900 ") + (dual_ ? "at" : "after") + " LBA " +
                  LbaHex(r_) + "h";
      } else if (dev_.SenseIs(3, 0x11)) {
        message = dev_.SenseCode() + " Unrecovered read error at LBA " + LbaHex(r_) + "h ";
      } else {
        // A drive that never answered gets its sense shown rather than "Done." over nothing.
        if (p_.results != nullptr && p_.results->samplingCount == 0) {
          const std::string text = SenseText(dev_);
          run_.Status(text);
          run_.FailShown(text);
        }
        return Exit::kNoRefresh;
      }
      if (!Recover(message)) return Exit::kRefresh;
      continue;
    }
    const std::optional<DvdErrorReport> report = DecodeDvdErrorReport(dev_.Received(), dual_);
    if (!report) continue;
    const int64_t L = report->address;
    if (L < r_) {
      if (!Recover("PUH Skipped at LBA " + LbaHex(r_) + "h , ignore 1 ECC block !")) {
        return Exit::kRefresh;
      }
      continue;
    }
    // The drive reports the block it has just played: a block it played while the loop was
    // busy elsewhere is never counted. So nothing but the scan's own bookkeeping runs between
    // two reads: reports are published without waiting, and front ends read them on their own
    // threads (TestListener), whatever their terminal or screen does.
    if (L >= r_ + kEccBlock) {
      if (L + kEccBlock >= p_.endLba) {
        s_.position = static_cast<int32_t>(std::min<int64_t>(L, p_.endLba));
        return Exit::kRefresh;
      }
      NewBlock(L, *report);
    }
    if (dual_ && L + kLayerChangeAhead > boundary_ && !ChangeLayer()) return Exit::kRefresh;
  }
}

void DvdScan::NewBlock(int64_t L, const DvdErrorReport& report) {
  if (p_.results != nullptr) ++p_.results->samplingCount;
  s_.position = static_cast<int32_t>(L);
  if (speed_.Update(L, s_.speedKb, false)) {
    if (separate_) {
      run_.Reports().ReportDvdSpeedSeparate();
    } else {
      run_.Reports().ReportDvdSpeed();
    }
    speed_.StartTimer();
  }
  s_.currentPi = report.pi;
  s_.currentPif = report.pif;
  sumPi_ += report.pi;
  sumPif_ += report.pif;
  if (!separate_) {
    if (L >= refCombined_ + d1_) {
      CombinedSample(L, SampleCount(sumPi_), SampleCount(sumPif_));
    }
  } else {
    if (L >= refPi_ + d2_) {
      PiSample(L, SampleCount(sumPi_));
    }
    if (L >= refPif_ + d3_) {
      PifSample(L, SampleCount(sumPif_));
    }
  }
  r_ = L;
}

void DvdScan::CombinedSample(int64_t L, int32_t pi, int32_t pif) {
  const int32_t position = static_cast<int32_t>(L);
  if (p_.results != nullptr) p_.results->dvdSamples.push_back({position, pi, pif, 0});
  s_.currentPi = SampleCount(sumPi_);
  s_.currentPif = SampleCount(sumPif_);
  run_.Reports().ReportDvdSample();
  refCombined_ = L;
  sumPi_ = sumPif_ = 0;
}

void DvdScan::PiSample(int64_t L, int32_t pi) {
  if (p_.results != nullptr) p_.results->piSamples.push_back({static_cast<int32_t>(L), pi, 0, 0});
  s_.currentPi = SampleCount(sumPi_);
  run_.Reports().ReportPiSample();
  refPi_ = L;
  sumPi_ = 0;
}

void DvdScan::PifSample(int64_t L, int32_t pif) {
  if (p_.results != nullptr) {
    p_.results->pifSamples.push_back({static_cast<int32_t>(L), pif, 0, 0});
  }
  s_.currentPif = SampleCount(sumPif_);
  run_.Reports().ReportPifSample();
  refPif_ = L;
  sumPif_ = 0;
}

// The ECC block after the last accepted one is given up: the drive is sent there and, where a
// sample is due, an unreadable sample marks it; the pending sums stay. False at the end of the
// range, which the recovery never passes.
bool DvdScan::Recover(const std::string& message) {
  run_.Status(message);
  const int64_t L = r_ + kEccBlock;
  if (L + kEccBlock >= p_.endLba) return false;
  Seek10(dev_, static_cast<uint32_t>(L), 0);
  s_.currentPi = s_.currentPif = 0;
  if (!separate_) {
    if (L >= refCombined_ + p_.piSum * kEccBlock) {
      CombinedSample(L, kUnreadableCount, kUnreadableCount);
    }
  } else {
    if (L >= refPi_ + p_.piSumSeparate * kEccBlock) {
      PiSample(L, kUnreadableCount);
    }
    if (L >= refPif_ + p_.pifSum * kEccBlock) {
      PifSample(L, kUnreadableCount);
    }
  }
  r_ = L;
  s_.position = static_cast<int32_t>(L);
  return true;
}

// Stops the counting, moves the pick-up 16 blocks into layer 1 with a forced read there, and
// starts the counting again. False when a seek fails.
bool DvdScan::ChangeLayer() {
  const uint32_t target = static_cast<uint32_t>(boundary_ + kEccBlock);
  run_.ForceCloseMeasuring();
  boundary_ = static_cast<int64_t>(p_.endLba) + kBoundaryDone;
  bool reached = Seek10(dev_, target, 0);
  if (reached) {
    Read10(dev_, 1, target, kEccBlock, 0);  // its data is not needed, only the pick-up's place
    reached = Seek10(dev_, target, 0);
  }
  if (!reached) {
    // Layer 1 was not reached: the scan says so rather than "Done.".
    const std::string message = "Seek error at LBA " + LbaHex(target) + "h , scan stopped !";
    run_.Status(message);
    run_.FailShown(message);
    return false;
  }
  run_.OpenMeasuring();
  return true;
}

void DvdScan::ClosingRefresh() {
  if (separate_) {
    s_.piRefresh.Force();
    run_.Reports().ReportPiSample(false);
    s_.pifRefresh.Force();
    run_.Reports().ReportPifSample(false);
  } else {
    s_.combinedRefresh.Force();
    run_.Reports().ReportDvdSample(false);
  }
  run_.Reports().ReportDvdSpeedSeparate();
}

}  // namespace

void RunDvdScan(BlerRun& run, bool dualLayer) {
  DvdScan(run, dualLayer).Run();
}

}  // namespace dorvex
