/*
 * Holds the positions, speed meter and stall guard that both CD error-rate routines share. A
 * routine's poll moves L, emits samples into the results and reports, and returns a LoopStep.
 * PollCycle repeats those polls, HandleGap skips between sessions, and failures become a shown
 * message that ends the scan. ReadSessions must run before polling, since the gap checks read its
 * session table.
 */
#include "engines/bler/cd_scan.h"

#include <cstdio>

#include "drive/commands/mmc.h"
#include "drive/commands/vendor.h"
#include "drive/identify/time_math.h"
#include "drive/tables/sense_table.h"
#include "engines/bler/session_table.h"
#include "engines/frame/scan_speed.h"

namespace dorvex {

// Values wrap to 32 bits, so -1 shows as FFFFFFFF.
std::string LbaHex(int64_t lba) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(static_cast<uint32_t>(lba)));
  return text;
}

CdScan::CdScan(BlerRun& run, bool statusRead)
    : speed(run.Dev().GetClock(), kCdSpeedWindow),
      stall(run.Dev().GetClock(), kStallSeconds, kStallPolls),
      run_(run),
      statusRead_(statusRead) {
  // ReadSessions may move this start again.
  L = run.Params().startLba;
}

bool CdScan::SetSpeed() {
  return SetScanSpeed(run_.Dev(), run_.Params().speed, false);
}

void CdScan::ReadSessions() {
  TestParams::ErrorRate& params = run_.Params();
  run_.State().sessions = BuildSessionTable(run_.Dev(), &run_.StopFlag());
  params.startLba = run_.State().sessions.AdjustStart(params.startLba);
  L = params.startLba;
}

void CdScan::Emit(int64_t lba, int32_t c1, int32_t c2, CdSampleKind kind) {
  const int32_t position = static_cast<int32_t>(lba);
  BlerState& s = run_.State();
  s.position = position;
  s.minute = LbaMinute(position);
  s.second = LbaSecond(position);
  s.frame = LbaFrame(position);

  ScanSample sample{position, c1, c2, 0};
  // Gap samples store zero counts and unreadable ones kUnreadableCount, while the current counts
  // shown are zero for both.
  if (kind == CdSampleKind::kGap) sample.count1 = sample.count2 = 0;
  if (kind == CdSampleKind::kUnreadable) sample.count1 = sample.count2 = kUnreadableCount;
  if (TestResults* results = run_.Results()) results->cdSamples.push_back(sample);

  const bool measured = kind == CdSampleKind::kMeasured;
  s.currentC1 = measured ? c1 : 0;
  s.currentC2 = measured ? c2 : 0;
  run_.Reports().ReportCdSample();
}

bool CdScan::SeekTo(int64_t lba) {
  AtapiDevice& dev = run_.Dev();
  const int32_t target = static_cast<int32_t>(lba);
  if (statusRead_) return Seek10(dev, static_cast<uint32_t>(target), 0);
  // For target 1000 this seeks to 1000, 850, 1150 and 1000.
  for (int32_t offset : {0, -150, 150, 0}) {
    if (!DiagSeekCdLba(dev, target + offset)) return false;
  }
  return true;
}

bool CdScan::SeekToStart() {
  if (SeekTo(Start())) return true;
  SeekFailed(Start());
  return false;
}

LoopStep CdScan::HandleGap() {
  const SessionTable& sessions = run_.State().sessions;
  const size_t k = sessions.IndexOf(L);
  // With index 0 or no positive next start, the poll loop is left without any gap sample.
  if (k == 0) return LoopStep::kLeave;
  const int64_t next = sessions.StartOf(k + 1);
  if (next <= 0) return LoopStep::kLeave;
  // This steps 75 blocks up to and including next: with L 1000 and next 1200 it emits gap samples
  // at 1000, 1075 and 1150.
  for (int64_t at = L; at <= next; at += kCdSampleBlocks) {
    Emit(at, 0, 0, CdSampleKind::kGap);
    // A range that ends in the gap ends with its last gap sample.
    if (LastSample(at)) return LoopStep::kLeave;
  }
  if (!SeekTo(next)) return SeekFailed(next);
  // With p and q at next, the following poll does not see a jump across the gap.
  L = p = q = next;
  return LoopStep::kPoll;
}

LoopStep CdScan::GiveUp(const std::string& message) {
  run_.Status(message);
  run_.FailShown(message);
  return LoopStep::kEndSteps;
}

LoopStep CdScan::SeekFailed(int64_t lba) {
  // A stopped scan ends without a message.
  if (run_.Stopped()) return LoopStep::kEndSteps;
  return GiveUp("Seek error at LBA " + LbaHex(lba) + "h , scan stopped !");
}

LoopStep CdScan::FailedEmpty() {
  const TestResults* results = run_.Results();
  // A stop or earlier samples end the scan quietly; a null results list counts as having no
  // samples.
  if (run_.Stopped() || (results != nullptr && !results->cdSamples.empty())) {
    return LoopStep::kEndSteps;
  }
  return GiveUp(SenseText(run_.Dev()));
}

std::string CdScan::StallMessage() const {
  // The larger of L and q is the furthest point reached, the same value Stalled checks.
  return "No progress after LBA " + LbaHex(L > q ? L : q) + "h , scan stopped !";
}

bool CdScan::PollCycle(int cycle, const std::function<LoopStep()>& pollOnce) {
  run_.Status("Scanning ...");
  speed.StartTimer();
  stall.Reset();
  // This applies only before the first sample, since StartsInGap requires p == -1.
  if (StartsInGap()) {
    // The first poll is already in the gap: the drive would report the lead-out or nothing.
    L = Start();
    const LoopStep step = HandleGap();
    if (step == LoopStep::kEndSteps) return true;
    // With a results list, the gap samples make cdSamples non-empty, so the cycle ends.
    if (step == LoopStep::kLeave) return EmptyCycleEnds(cycle);
  }
  for (;;) {
    if (run_.Stopped()) return true;
    if (Stalled()) {
      GiveUp(StallMessage());
      return true;
    }
    const LoopStep step = pollOnce();
    if (step == LoopStep::kEndSteps) return true;
    if (step == LoopStep::kLeave) break;
  }
  return EmptyCycleEnds(cycle);
}

bool CdScan::StartsInGap() const {
  // For example, start 1000 is in the gap when 1090 lies outside every session.
  return p == -1 && !run_.State().sessions.InSession(Start() + kCdGapLookAhead);
}

bool CdScan::EmptyCycleEnds(int cycle) {
  const TestResults* results = run_.Results();
  // Without a results list there is no sample count to judge, so the cycle always ends.
  if (results == nullptr || !results->cdSamples.empty()) return true;
  // Cycles 1 and 2 with no sample may be retried; cycle 3 gives up.
  if (cycle >= kMaxEmptyCycles) {
    GiveUp("No position could be read, scan stopped !");
    return true;
  }
  return false;
}

}  // namespace dorvex
