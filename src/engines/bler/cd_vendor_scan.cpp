// CD C1/C2 scan through the vendor counters: the drive plays the disc in measuring mode; the
// routine polls its position and, for each new second of disc, reads the C1/C2 counters.
#include <optional>

#include "drive/commands/mmc.h"
#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "engines/bler/cd_scan.h"
#include "engines/bler/routines.h"
#include "system/hi_timer.h"

namespace dorvex {

namespace {

constexpr int kWarmUpReads = 100;
constexpr double kArmingSeconds = 6.0;

class VendorScan {
 public:
  explicit VendorScan(BlerRun& run) : run_(run), dev_(run.Dev()), scan_(run, false) {}

  void Run();

 private:
  LoopStep PollOnce();
  LoopStep Recover();
  // DiagNext for 6 seconds, so the counters run when polling starts.
  bool Arm();

  BlerRun& run_;
  AtapiDevice& dev_;
  CdScan scan_;
};

void VendorScan::Run() {
  run_.Status("Starting up drive ...");
  dev_.WaitWhileUnitAttention();
  if (!HasDataBuffer(dev_)) return run_.Fail("No data buffer");
  if (!StartSpindle(dev_)) return run_.Fail("Unable to start the disc");
  if (!scan_.SetSpeed()) return run_.Fail("Unable to set the speed");

  scan_.ReadSessions();

  for (int i = 0; i < kWarmUpReads; ++i) {
    if (run_.Stopped()) return run_.CancelSilently();
    ReadCd(dev_, {.lba = static_cast<uint32_t>(i), .blocks = 1, .userData = 1});
  }

  if (!scan_.SetSpeed()) return run_.Fail("Unable to set the speed");
  if (!DiagSetMode(dev_, kDiagModeC1C2)) return run_.Fail("The drive does not report C1/C2 errors");
  if (!run_.OpenMeasuring()) return run_.Fail("The drive does not report C1/C2 errors");
  // From here every way out leaves the measuring mode (BlerRun closes it).
  if (!scan_.SetSpeed()) return run_.Fail("Unable to set the speed");

  for (int cycle = 1;; ++cycle) {
    if (!scan_.SeekToStart()) break;
    if (!Arm()) {
      scan_.FailedEmpty();
      break;
    }
    if (!scan_.SeekToStart()) break;
    if (scan_.PollCycle(cycle, [this] { return PollOnce(); })) break;
  }
  run_.CloseMeasuring();
  run_.Finish();
}

bool VendorScan::Arm() {
  HiTimer timer(dev_.GetClock());
  timer.Start(true);
  while (timer.LapSeconds() < kArmingSeconds) {
    if (run_.Stopped()) return false;
    if (!DiagNext(dev_, 0, 0)) return false;
  }
  return true;
}

LoopStep VendorScan::PollOnce() {
  CdScan& s = scan_;
  std::optional<CdPosition> position;
  if (DiagReadPosition(dev_)) position = DecodeCdPosition(dev_.Received());
  if (!position) return Recover();
  s.L = position->lba;

  if (s.L < s.q) {
    if (s.L < 0) return LoopStep::kPoll;
    if (static_cast<uint32_t>(s.End() - s.q) < 76) return LoopStep::kLeave;
    return Recover();
  }
  if (!run_.State().sessions.InSession(s.L + kCdGapLookAhead)) return s.HandleGap();
  if (s.L < s.p + kCdSampleBlocks) {
    s.q = s.L;
    return LoopStep::kPoll;
  }
  s.speed.Update(s.L, run_.State().speedKb);
  if (s.L - s.q <= kCdMaxStep || s.q == -1) {
    std::optional<C1C2Counts> counts;
    if (DiagReadCounts(dev_)) counts = DecodeC1C2Counts(dev_.Received());
    if (counts) {
      s.Emit(s.L, counts->c1, counts->c2, CdSampleKind::kMeasured);
      if (s.LastSample(s.L)) return LoopStep::kLeave;
      if (DiagNext(dev_, 0, 0)) {
        s.p = s.q = s.L;
        return LoopStep::kPoll;
      }
    }
  }
  return Recover();
}

// One second is given up: the pick-up moves on 75 blocks past the last seen position (from the
// start of the range when nothing was seen yet) and an unreadable sample marks it.
LoopStep VendorScan::Recover() {
  CdScan& s = scan_;
  if (s.L < 0) return LoopStep::kPoll;
  s.L = s.q == -1 ? s.Start() : s.q + kCdSampleBlocks;
  if (s.L >= s.End()) return LoopStep::kLeave;
  for (int tries = 1; !s.SeekTo(s.L); ++tries) {
    if (run_.Stopped()) return LoopStep::kEndSteps;
    if (tries >= kMaxSeekRetries) {
      return s.GiveUp("Seek error at LBA " + LbaHex(s.L) + "h , scan stopped !");
    }
  }
  if (s.p == -1 || s.L >= s.p + kCdSampleBlocks) {
    s.Emit(s.L, 0, 0, CdSampleKind::kUnreadable);
    s.p = s.L;
    if (s.LastSample(s.L)) return LoopStep::kLeave;
  }
  s.q = s.L;
  return LoopStep::kPoll;
}

}  // namespace

void RunCdVendorScan(BlerRun& run) {
  run.State().Reset(run.Params().piSumSeparate, run.Params().pifSum);
  VendorScan(run).Run();
}

}  // namespace dorvex
