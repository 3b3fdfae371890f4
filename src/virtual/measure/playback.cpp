/*
 * Advances the simulated pick-up between and within commands; its state lives in the drive's
 * MeasureState, so each Playback is a short-lived view over it for one command. CatchUp plays the
 * time that passed since the last update, PlayTo plays towards a target and charges the time to
 * the command, and Restart starts a new run after a seek. Move steps at most 2048 blocks at a time
 * at the local reading rate, and FirstEvent finds the nearest layer boundary or unfired jump
 * defect in each step. Leave writes the block back to the drive's head, so a head changed by
 * another command shows up on the next CatchUp.
 */
#include "virtual/measure/playback.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "virtual/measure/defects.h"
#include "virtual/performance.h"

namespace dorvex::vdrive {

namespace {

// Steps of the playback integration: the speed hardly changes over this many blocks.
constexpr double kStepBlocks = 2048;
// A bound on steps per call, whatever the numbers.
constexpr int kMaxSteps = 1 << 20;
// Sub-channel frames a CD drive reads before it trusts their time codes again after a seek.
constexpr double kTimeCodeLockFrames = 8;

}  // namespace

// end_ is at least 1, so a disc of zero capacity still has one block to play. groove_ is fixed
// here and picks which defect kinds can fire.
Playback::Playback(Command& c)
    : c_(c),
      s_(c.drive.State().measure.play),
      groove_(c.drive.State().measure.counting &&
              c.drive.State().measure.mode == MeasureMode::Groove),
      end_(std::max<uint32_t>(c.drive.ReadableDisc()->Capacity(), 1)) {
  const size_t defects = c.drive.ReadableDisc()->defects.size();
  // Resets the firing marks only when the disc's defect count differs, so the marks survive
  // between commands on the same disc.
  if (s_.fired.size() != defects) s_.fired.assign(defects, 0);
}

int64_t Playback::PresentNanos() const {
  // The command's charged seconds count as time already passed, even though the drive clock has
  // not moved yet.
  return c_.drive.Clock().NowNanos() + Nanos(c_.extraSeconds);
}

double Playback::Position() const {
  return s_.position;
}

uint32_t Playback::Block() const {
  // Floors and clamps the position, e.g. 1234.7 gives block 1234.
  return static_cast<uint32_t>(std::clamp(std::floor(s_.position), 0.0, static_cast<double>(end_)));
}

uint32_t Playback::RunStart() const {
  return s_.runFrom;
}

bool Playback::TimeCodesLocked() const {
  return PresentNanos() >= s_.lockNanos;
}

void Playback::Leave() {
  DriveState& state = c_.drive.State();
  state.head = Block();
  s_.leftHead = state.head;
}

void Playback::Restart(uint32_t lba) {
  s_.started = true;
  s_.position = std::min(lba, end_);
  s_.runFrom = std::min(lba, end_);
  s_.atNanos = PresentNanos();
  // The lock delay is 8 frames at the local rate, e.g. 8 / 75 s, about 107 ms, at 1x CD.
  s_.lockNanos = s_.atNanos + Nanos(kTimeCodeLockFrames / Rate(s_.position));
  // A new run number makes every defect eligible again, because fired holds the numbers of earlier
  // runs.
  ++s_.run;
  Leave();
}

void Playback::CatchUp() {
  const DriveState& state = c_.drive.State();
  // If playback never started or another command moved the head, play restarts from the head.
  if (!s_.started || state.head != s_.leftHead) return Restart(state.head);
  const int64_t now = PresentNanos();
  // Only a spinning disc moves the pick-up. Defects still fire here, but they do not stop the
  // move.
  if (now > s_.atNanos && state.spindle == Spindle::Spinning) {
    bool interrupted = false;
    Move(static_cast<double>(now - s_.atNanos) / 1e9, -1, false, interrupted);
  }
  // atNanos never goes backwards.
  s_.atNanos = std::max(s_.atNanos, now);
  Leave();
}

void Playback::Hold(double seconds) {
  c_.extraSeconds += seconds;
  // Moving atNanos past the held time keeps a later CatchUp from playing those seconds again.
  s_.atNanos = PresentNanos();
}

bool Playback::PlayTo(double target) {
  bool interrupted = false;
  c_.extraSeconds += Move(-1, target, true, interrupted);
  s_.atNanos = PresentNanos();
  Leave();
  // False also when the disc end or the step cap stopped the move short of the target.
  return !interrupted && s_.position >= target;
}

double Playback::Rate(double position) const {
  const DriveCore& d = c_.drive;
  const Disc& disc = *d.ReadableDisc();
  // Negative positions read at block 0. E.g. 10x on CD gives 750 blocks a second.
  const uint32_t lba = static_cast<uint32_t>(std::max(position, 0.0));
  const double perX = IsCd(disc.media) ? kCdBlocksPerX : kDvdBlocksPerX;
  return ReadXAt(d.Model(), disc, d.State().readSpeedRequest, lba) * perX;
}

Playback::Event Playback::FirstEvent(double from, double to) const {
  const DriveCore& d = c_.drive;
  const Disc& disc = *d.ReadableDisc();
  Event first;
  first.at = to;
  if (disc.layers > 1 && disc.layer0Size > from && disc.layer0Size <= to) {
    first.found = true;
    first.at = first.landing = disc.layer0Size;
    // The boundary counts when from < layer0Size <= to. Its time is a one-block seek across the
    // layers, which includes the layer jump.
    first.seconds = SeekSeconds(d.Model(), disc, disc.layer0Size - 1, disc.layer0Size);
  }
  const DefectKind groove[] = {DefectKind::Skip};
  const DefectKind played[] = {DefectKind::Jump, DefectKind::SkipBack};
  for (const DefectKind kind :
       groove_ ? std::span<const DefectKind>(groove) : std::span<const DefectKind>(played)) {
    ForEachDefectStartingIn(disc, kind, from, to, [&](size_t i) {
      const Defect& defect = disc.defects[i];
      // Skips defects of any other kind and those already fired in this run.
      if (defect.kind != kind || s_.fired[i] == s_.run) return;
      const double at = defect.lba;
      // A defect right under the pick-up fires as soon as it moves on.
      if (at < from || at > to || (first.found && at >= first.at)) return;
      first.found = true;
      first.at = at;
      first.seconds = 0;
      first.defect = i;
      // E.g. a skip-back at 5000 of length 300 lands at 4700, never below 0. Forward jumps stop at
      // end_.
      first.landing = defect.kind == DefectKind::SkipBack
                          ? std::max(at - defect.length, 0.0)
                          : std::min(at + defect.length, static_cast<double>(end_));
    });
  }
  return first;
}

double Playback::Move(double seconds, double target, bool stopAtEvent, bool& interrupted) {
  interrupted = false;
  double used = 0;
  for (int step = 0; step < kMaxSteps; ++step) {
    if (seconds >= 0 && used >= seconds) break;
    if (target >= 0 && s_.position >= target) break;
    if (s_.position >= end_) break;
    const double rate = Rate(s_.position);
    double reach = std::min(s_.position + kStepBlocks, static_cast<double>(end_));
    // The time limit bounds the step, e.g. 0.5 s left at 750 blocks a second allows 375 blocks.
    if (seconds >= 0) reach = std::min(reach, s_.position + (seconds - used) * rate);
    if (target >= 0) reach = std::min(reach, target);
    // Stops when a step cannot make progress.
    if (!(reach > s_.position)) break;
    const Event event = FirstEvent(s_.position, reach);
    if (event.found) {
      used += (event.at - s_.position) / rate + event.seconds;
      s_.position = event.landing;
      // A layer boundary moves the pick-up on but never interrupts the move.
      if (event.defect == kNone) continue;
      s_.fired[event.defect] = s_.run;
      if (stopAtEvent) {
        interrupted = true;
        break;
      }
      continue;
    }
    used += (reach - s_.position) / rate;
    s_.position = reach;
  }
  return used;
}

}  // namespace dorvex::vdrive
