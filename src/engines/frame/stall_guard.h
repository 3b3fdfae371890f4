#pragma once

#include <cstdint>
#include <limits>

#include "system/clock.h"

namespace dorvex {

// Ends a polling loop whose drive no longer gets anywhere: when the furthest position reached
// has not grown for `seconds` of the drive's clock, or for `polls` polls in a row (a bound that
// holds even if the clock stood still).
class StallGuard {
 public:
  StallGuard(Clock& clock, double seconds, uint64_t polls)
      : clock_(clock), limitNanos_(static_cast<int64_t>(seconds * 1e9)), maxPolls_(polls) {}

  // Called once per poll with the position the poll got to. True when the loop should give up.
  bool Stalled(int64_t position) {
    const int64_t now = clock_.NowNanos();
    if (position > furthest_) {
      furthest_ = position;
      since_ = now;
      polls_ = 0;
      return false;
    }
    ++polls_;
    return now - since_ > limitNanos_ || polls_ > maxPolls_;
  }
  int64_t Furthest() const { return furthest_; }
  // Starts over, as at the beginning of a polling loop.
  void Reset() {
    furthest_ = std::numeric_limits<int64_t>::min();
    polls_ = 0;
  }

 private:
  Clock& clock_;
  int64_t limitNanos_;
  uint64_t maxPolls_;
  int64_t furthest_ = std::numeric_limits<int64_t>::min();
  int64_t since_ = 0;
  uint64_t polls_ = 0;
};

// The bounds the scans use: a drive that plays a disc moves on every few milliseconds.
inline constexpr double kStallSeconds = 30.0;
inline constexpr uint64_t kStallPolls = 1'000'000;
// Failed seeks in a row before a recovery gives up.
inline constexpr int kMaxSeekRetries = 20;

}  // namespace dorvex
