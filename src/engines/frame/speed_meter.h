#pragma once

#include <cstdint>

#include "system/clock.h"
#include "system/hi_timer.h"

namespace dorvex {

// Blocks between two speed measurements: CD and ATIP/ADIP scans, DVD error scans.
inline constexpr int64_t kCdSpeedWindow = 250;
inline constexpr int64_t kDvdSpeedWindow = 2200;
// KB/s of 1X.
inline constexpr double kCdKbPerX = 150.0;
inline constexpr double kDvdKbPerX = 1350.0;

// The read speed of a scan from the positions the drive reports: every time the position has
// advanced a window past the reference, speed = blocks x 2 KB / seconds since the last
// measurement. The timer runs on the drive's clock.
class SpeedMeter {
 public:
  SpeedMeter(Clock& clock, int64_t window) : timer_(clock), window_(window) {}

  // Starts (or restarts) the timer without touching the reference.
  void StartTimer() { timer_.Start(true); }
  // Forgets the reference (0 is "unset").
  void Reset() { reference_ = 0; }
  // Measures from `position` on (after the pick-up was sent elsewhere).
  void SetReference(int64_t position) { reference_ = position; }

  // Measures at `position` when the window has passed: the speed is updated when a reference
  // was set and time has passed (a lap of 0 s, as virtual time may give, keeps the last speed);
  // the reference moves to `position` and, with `restart`, the timer restarts (without it the
  // caller restarts it with StartTimer, after reporting). True when the window had passed.
  bool Update(int64_t position, float& kbPerSecond, bool restart = true);

  int64_t Reference() const { return reference_; }

 private:
  HiTimer timer_;
  int64_t window_;
  int64_t reference_ = 0;
};

}  // namespace dorvex
