#pragma once

#include <cstddef>
#include <cstdint>

#include "virtual/command.h"
#include "virtual/measure/measure_state.h"

// The pick-up playing the disc on its own, in the drive's clock: from where the last seek, read
// or write left it, at the set speed (constant linear velocity up to what the spindle reaches
// at the drive's top speed, constant angular velocity beyond), across the layer boundary of a
// two-layer disc, and through the profile's jump defects (`jump` and `skip-back` while playing
// recorded data, `skip` while following the groove), each firing once between two seeks.
namespace dorvex::vdrive {

class Playback {
 public:
  // For a command whose disc is readable; the pick-up follows the groove while the drive
  // counts in groove mode.
  explicit Playback(Command& c);

  // Brings the pick-up to the command's present (the clock plus the command's work so far).
  void CatchUp();
  // The pick-up starts playing at `lba` now (after a seek of this command).
  void Restart(uint32_t lba);
  // Plays on until the pick-up reaches `target`; the time it takes goes to the command. False
  // when a jump defect moved the pick-up on the way, or the disc ends first.
  bool PlayTo(double target);
  // The drive keeps the pick-up where it is for `seconds` of the command (retrying a block).
  void Hold(double seconds);

  double Position() const;
  uint32_t Block() const;
  // Where the pick-up was put by the last repositioning.
  uint32_t RunStart() const;
  // One past the last block the pick-up can reach.
  uint32_t End() const { return end_; }
  // CD time codes are decoded again a few frames after each repositioning.
  bool TimeCodesLocked() const;
  int64_t PresentNanos() const;

 private:
  struct Event {
    bool found = false;
    double at = 0;          // where the pick-up meets it
    double landing = 0;     // where it is afterwards
    double seconds = 0;     // time the event itself takes (a layer jump)
    size_t defect = kNone;  // the defect that fired, kNone for the layer boundary
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  double Rate(double position) const;  // blocks per second
  Event FirstEvent(double from, double to) const;
  // Moves on for `seconds` (no limit when negative) or up to `target` (none when negative);
  // with `stopAtEvent`, stops after a jump defect. The seconds it took.
  double Move(double seconds, double target, bool stopAtEvent, bool& interrupted);
  // Leaves the pick-up's block in the drive state.
  void Leave();

  Command& c_;
  PlaybackState& s_;
  bool groove_;
  uint32_t end_;
};

}  // namespace dorvex::vdrive
