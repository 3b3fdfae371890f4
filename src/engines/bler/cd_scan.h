#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engines/bler/bler_run.h"
#include "engines/frame/speed_meter.h"
#include "engines/frame/stall_guard.h"

// What the two CD error-rate routines share: the scan variables, the speed, the session table,
// emitting a sample, seeking to a scan position, stepping over the gap between sessions and the
// polling cycle.
namespace dorvex {

// Blocks per CD sample (one second of disc).
inline constexpr int64_t kCdSampleBlocks = 75;
// A position this far past the last seen one is a jump over unread disc.
inline constexpr int64_t kCdMaxStep = 224;
// A position whose next 90 blocks leave the session starts the gap handling.
inline constexpr int64_t kCdGapLookAhead = 90;
// Scan cycles without a single sample before a routine gives up.
inline constexpr int kMaxEmptyCycles = 3;

enum class CdSampleKind { kMeasured, kGap, kUnreadable };

// How a step of a polling loop goes on.
enum class LoopStep {
  kPoll,      // poll again
  kLeave,     // leave the polling loop (end of range, no next session)
  kEndSteps,  // go to the routine's end steps
};

class CdScan {
 public:
  // `statusRead`: the drive is a DVD-ROM drive scanning through the status read (seeks with
  // SEEK(10)); otherwise the vendor counters (seeks with DiagSeek).
  CdScan(BlerRun& run, bool statusRead);

  // Scan variables: last sample position, last seen position (both -1 until set), current.
  int64_t p = -1;
  int64_t q = -1;
  int64_t L = 0;
  SpeedMeter speed;
  StallGuard stall;

  BlerRun& Run() { return run_; }
  int64_t Start() const { return run_.Params().startLba; }
  int64_t End() const { return run_.Params().endLba; }
  // The last sample of the range: the first position with position + 75 >= end.
  bool LastSample(int64_t lba) const { return lba + kCdSampleBlocks >= End(); }

  // The scan speed as a CD factor: the drive is reading a CD.
  bool SetSpeed();
  // Reads the session table; a start between sessions moves to the next session's start, and
  // the scan position L starts there.
  void ReadSessions();

  // Appends a sample to cdSamples, adds chart points with real-time charts and reports it.
  void Emit(int64_t lba, int32_t c1, int32_t c2, CdSampleKind kind);
  // Seek to a scan position: SEEK(10) on the status-read scan; otherwise DiagSeek to the
  // position, 150 blocks before, 150 after and the position again, failing at the first
  // failure.
  bool SeekTo(int64_t lba);
  // SeekTo the start of the range; a failure gives up the scan (SeekFailed).
  bool SeekToStart();
  // Steps over the gap after the session holding L: gap samples every 75 blocks from L up to
  // the next session's start (not past the range), then a seek there; L, p and q become that
  // start.
  LoopStep HandleGap();
  // Gives up the scan with a message shown in the status bar.
  LoopStep GiveUp(const std::string& message);
  // A seek that ended the scan: the scan did not get where it should, so it says so rather
  // than "Done.".
  LoopStep SeekFailed(int64_t lba);
  // A drive failure before the first sample: its sense text rather than "Done." over nothing.
  LoopStep FailedEmpty();
  // The stall check at the top of each poll.
  bool Stalled() { return stall.Stalled(L > q ? L : q); }
  std::string StallMessage() const;

  // One scan cycle from the start of the range: "Scanning ...", the speed timer, and
  // `pollOnce` until it leaves, checking the stop flag and for a stall before each poll. True
  // when the routine goes on to its end steps; false when the cycle brought no sample and
  // `cycle` is below the limit, so another cycle may run.
  bool PollCycle(int cycle, const std::function<LoopStep()>& pollOnce);
  // Before the first sample, the start of the range is so near the end of its session that
  // the gap handling applies from the first poll.
  bool StartsInGap() const;

 private:
  // The end of a cycle's polling: true (end steps) unless it brought no sample and another
  // cycle may run.
  bool EmptyCycleEnds(int cycle);

  BlerRun& run_;
  bool statusRead_;
};

// "1F40h"-style hexadecimal of an LBA as the messages show it (32-bit, upper case).
std::string LbaHex(int64_t lba);

}  // namespace dorvex
