// The ATIP and ADIP scans of a blank groove: the drive follows the groove in its measuring mode;
// the routine polls the groove position and, each time it has moved one sample distance on,
// reads the error counters of the address units the drive checked.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "engines/atip/routines.h"
#include "engines/bler/cd_scan.h"
#include "engines/bler/routines.h"
#include "engines/frame/scan_speed.h"
#include "engines/frame/speed_meter.h"
#include "engines/frame/stall_guard.h"
#include "system/hi_timer.h"

namespace dorvex {

namespace {

// ATIP: one second of groove per sample; a position this far past the last sample (or before
// it) is a jump of the pick-up.
constexpr int64_t kAtipSample = 75;
constexpr int64_t kAtipWindow = 375;
// ADIP: 16 address units per sample, 80 for the jump.
constexpr int64_t kAdipSample = 16;
constexpr int64_t kAdipWindow = 80;
// The groove before 00:02:00 is lead-in; a cycle starts once the drive is past it.
constexpr int kFirstProgramSecond = 2;

enum class Step { kPoll, kEndSteps };

class GrooveScan {
 public:
  explicit GrooveScan(AtipRun& run)
      : run_(run),
        dev_(run.Dev()),
        p_(run.Params()),
        dvd_(run.Dvd()),
        sample_(dvd_ ? kAdipSample : kAtipSample),
        window_(dvd_ ? kAdipWindow : kAtipWindow),
        speed_(dev_.GetClock(), kCdSpeedWindow),
        stall_(dev_.GetClock(), kStallSeconds, kStallPolls) {}

  void Run();

 private:
  bool SetUp();
  void WaitForProgramArea();
  Step Poll();
  Step PollOnce();
  Step Skip(int64_t reported, const CdTime& time);
  bool SeekTo(int64_t position);
  void EndSteps();

  AtipRun& run_;
  AtapiDevice& dev_;
  TestParams::Atip& p_;
  bool dvd_;
  int64_t sample_;
  int64_t window_;
  SpeedMeter speed_;
  StallGuard stall_;
  int64_t last_ = 0;  // p: position of the last sample or skip
};

bool GrooveScan::SeekTo(int64_t position) {
  if (dvd_) return DiagSeekDvd(dev_, static_cast<uint32_t>(position));
  return DiagSeekCdLba(dev_, static_cast<int32_t>(position));
}

bool GrooveScan::SetUp() {
  run_.Status("Starting up drive ...");
  dev_.WaitWhileUnitAttention();
  if (!dvd_ && !HasDataBuffer(dev_)) {
    run_.Fail("No data buffer");
    return false;
  }
  if (!StartSpindle(dev_)) {
    run_.Fail("Unable to start the disc");
    return false;
  }
  if (!SetScanSpeed(dev_, p_.speed, dvd_)) {
    run_.Fail("Unable to set the speed");
    return false;
  }
  if (!DiagPrepare(dev_, 0xAA, 0x00)) {
    run_.Fail("No groove measuring mode");
    return false;
  }
  // The DVD seeks are left to succeed or not: the drive finds the groove on its own.
  if (!SeekTo(p_.startLba) && !dvd_) {
    run_.Fail("Unable to seek to the start");
    return false;
  }
  if (!SetScanSpeed(dev_, p_.speed, dvd_)) {
    run_.Fail("Unable to set the speed");
    return false;
  }
  if (!DiagSetMode(dev_, kDiagModeAtip) || !run_.OpenMeasuring()) {
    run_.Fail("No groove measuring mode");
    return false;
  }
  if (dvd_) SeekTo(p_.startLba);
  return true;
}

void GrooveScan::Run() {
  last_ = p_.startLba;
  run_.State().Reset();
  if (!SetUp()) return;
  // One scan cycle: every way out of the polling loop goes to the end steps, and the end of
  // the range is only ever reached with a sample just taken, so no second cycle is needed.
  if (DiagNextAtip(dev_, 1) && (!dvd_ || HasDataBuffer(dev_))) {
    if (!dvd_) WaitForProgramArea();
    run_.Status("Scanning ...");
    speed_.StartTimer();
    Poll();
  }
  EndSteps();
}

// Reads the position until it is past the lead-in (second 2 or more). A failed read, the stop
// flag, or a drive that never gets there (a time and a poll bound) end the wait.
void GrooveScan::WaitForProgramArea() {
  HiTimer timer(dev_.GetClock());
  timer.Start(true);
  for (uint64_t polls = 0; polls < kCycleStartWaitPolls; ++polls) {
    if (run_.Stopped()) return;
    if (timer.LapSeconds() > kCycleStartWaitSeconds) return;
    if (!DiagReadPosition(dev_)) return;
    const std::optional<CdPosition> at = DecodeCdPosition(dev_.Received());
    if (!at) return;
    if (at->time.second >= kFirstProgramSecond) return;
  }
}

Step GrooveScan::Poll() {
  stall_.Reset();
  for (;;) {
    if (run_.Stopped()) return Step::kEndSteps;
    if (stall_.Stalled(last_)) {
      run_.FailShown("No progress after LBA " + LbaHex(last_) + "h , scan stopped !");
      return Step::kEndSteps;
    }
    if (PollOnce() == Step::kEndSteps) return Step::kEndSteps;
  }
}

Step GrooveScan::PollOnce() {
  if (!DiagReadPosition(dev_)) return Step::kEndSteps;
  int64_t at = 0;
  CdTime time;
  if (dvd_) {
    const std::optional<uint32_t> address = DecodeDvdPosition(dev_.Received());
    if (!address) return Step::kEndSteps;
    at = *address;
  } else {
    const std::optional<CdPosition> position = DecodeCdPosition(dev_.Received());
    if (!position) return Step::kEndSteps;
    at = position->lba;
    time = position->time;
  }

  if (at < last_ || at >= last_ + window_) return Skip(at, time);
  if (at < last_ + sample_) return Step::kPoll;

  AtipState& s = run_.State();
  speed_.Update(at, s.speedKb);
  if (!DiagReadCounts(dev_)) return Step::kEndSteps;
  const std::optional<AtipCounts> counts = DecodeAtipCounts(dev_.Received(), dvd_);
  if (!counts) return Step::kEndSteps;
  if (!DiagNextAtip(dev_, 1)) return Step::kEndSteps;
  s.minute = time.minute;
  s.second = time.second;
  s.frame = time.frame;
  run_.Emit(at, counts->errors, counts->continuous, counts->units);
  if (at + sample_ >= p_.endLba) return Step::kEndSteps;
  last_ = at;
  return Step::kPoll;
}

// The pick-up is off the expected stretch: it is sent one sample distance past the last
// sample or skip, which counts as the new last position.
Step GrooveScan::Skip(int64_t reported, const CdTime& time) {
  char message[64];
  if (dvd_) {
    std::snprintf(message, sizeof message, "PUH Skipped ! ADIP Address = %X",
                  static_cast<unsigned>(reported));
  } else {
    std::snprintf(message, sizeof message, "PUH Skipped ! ATIP Address = %.02d:%.02d:%.02d",
                  time.minute, time.second, time.frame);
  }
  run_.Status(message);
  last_ += sample_;
  speed_.SetReference(last_);
  // Skipping on past the end of the range would only walk the pick-up off the disc.
  if (last_ + sample_ >= p_.endLba) return Step::kEndSteps;
  if (dvd_) {
    SeekTo(last_);
    if (!DiagNextAtip(dev_, 1)) return Step::kEndSteps;
  } else if (!SeekTo(last_)) {
    return Step::kEndSteps;
  }
  return Step::kPoll;
}

void GrooveScan::EndSteps() {
  run_.CloseMeasuring();
  run_.Finish();
}

}  // namespace

void RunAtipScan(AtipRun& run) {
  GrooveScan(run).Run();
}

void RunAdipScan(AtipRun& run) {
  GrooveScan(run).Run();
}

}  // namespace dorvex
