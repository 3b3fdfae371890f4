// CD C1/C2 scan of DVD-ROM drives: the status read returns the position the drive has reached
// together with the C1/C2 counts of that second.
#include <optional>
#include <string>

#include "drive/commands/mmc.h"
#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "engines/bler/cd_scan.h"
#include "engines/bler/routines.h"
#include "system/hi_timer.h"

namespace dorvex {

namespace {

constexpr double kCdWarmUpSeconds = 10.0;

class StatusScan {
 public:
  explicit StatusScan(BlerRun& run) : run_(run), dev_(run.Dev()), scan_(run, true) {}

  void Run();

 private:
  bool WarmUp();
  LoopStep PollOnce();
  LoopStep Recover(const std::string& message);
  void EndSteps();

  BlerRun& run_;
  AtapiDevice& dev_;
  CdScan scan_;
};

void StatusScan::Run() {
  if (!HasDataBuffer(dev_)) return run_.Fail("No data buffer");
  run_.Status("Starting up drive ...");
  dev_.WaitWhileUnitAttention();
  StartSpindle(dev_);
  Seek10(dev_, static_cast<uint32_t>(run_.Params().startLba), 0);
  if (!scan_.SetSpeed()) return run_.Fail("Unable to set the speed");

  scan_.ReadSessions();

  for (int cycle = 1;; ++cycle) {
    if (!scan_.SeekToStart()) return EndSteps();
    if (!WarmUp()) return EndSteps();
    if (!scan_.SetSpeed()) return run_.Fail("Unable to set the speed");
    if (!scan_.SeekToStart()) return EndSteps();
    if (scan_.PollCycle(cycle, [this] { return PollOnce(); })) return EndSteps();
  }
}

void StatusScan::EndSteps() {
  StopSpindle(dev_);
  run_.Finish();
}

// Reads one block after another from LBA 0 for 10 seconds. False when stopped.
bool StatusScan::WarmUp() {
  HiTimer timer(dev_.GetClock());
  timer.Start(true);
  for (uint32_t lba = 0; timer.LapSeconds() < kCdWarmUpSeconds; ++lba) {
    if (run_.Stopped()) return false;
    ReadCd(dev_, {.lba = lba, .blocks = 1, .userData = 1});
  }
  return true;
}

LoopStep StatusScan::PollOnce() {
  CdScan& s = scan_;
  if (!ErrorReport(dev_, kErrorReportStatus)) {
    // Before the first sample the failure is at the start of the range.
    const int64_t at = s.p == -1 ? s.Start() : s.p;
    if (dev_.SenseIs(3, 0x09, 0x00)) {
      return Recover("Servo error 030900 after LBA " + LbaHex(at) + "h");
    }
    if (dev_.SenseIs(3, 0x11)) {
      return Recover(dev_.SenseCode() + " Unrecovered read error at LBA " + LbaHex(at) + "h ");
    }
    return s.FailedEmpty();
  }
  const std::optional<CdErrorReport> report = DecodeCdErrorReport(dev_.Received());
  if (!report) return LoopStep::kPoll;
  // Lead-in and the pause before LBA 0 (00:00 and 00:01) are no place to count.
  if (report->time.minute == 0 && report->time.second < 2) return LoopStep::kPoll;
  s.L = report->lba;

  if (s.L < s.p) {
    return Recover("PUH Skipped at LBA " + LbaHex(s.p) + "h , ignore 1 ECC block !");
  }
  if (!run_.State().sessions.InSession(s.L + kCdGapLookAhead)) return s.HandleGap();
  if (s.L >= s.p + kCdSampleBlocks) {
    s.speed.Update(s.L, run_.State().speedKb);
    if (s.L - s.q > kCdMaxStep && s.q != -1) return Recover("");
    s.Emit(s.L, report->c1, report->c2, CdSampleKind::kMeasured);
    if (s.LastSample(s.L)) return LoopStep::kLeave;
    s.p = s.L;
  }
  s.q = s.L;
  return LoopStep::kPoll;
}

// One second is given up: 75 blocks past the last sample (the start of the range before the
// first one) is marked unreadable and the drive is sent there. The drive's position is taken
// to be that target: keeping the last position seen before the failure would make every later
// answer look like a jump of more than 224 blocks, and the scan would mark the rest of the
// disc unreadable one second at a time.
LoopStep StatusScan::Recover(const std::string& message) {
  CdScan& s = scan_;
  if (!message.empty()) run_.Status(message);
  s.L = s.p == -1 ? s.Start() : s.p + kCdSampleBlocks;
  if (s.L >= s.End()) return LoopStep::kLeave;
  Seek10(dev_, static_cast<uint32_t>(s.L), 0);
  s.Emit(s.L, 0, 0, CdSampleKind::kUnreadable);
  s.p = s.L;
  s.q = s.L;
  if (s.LastSample(s.L)) return LoopStep::kLeave;
  return LoopStep::kPoll;
}

}  // namespace

void RunCdStatusScan(BlerRun& run) {
  run.State().Reset(run.Params().piSumSeparate, run.Params().pifSum);
  StatusScan(run).Run();
}

}  // namespace dorvex
