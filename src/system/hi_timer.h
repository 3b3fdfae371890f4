#pragma once

#include <cstdint>

#include "system/clock.h"

namespace dorvex {

// An accumulating stopwatch on a clock. A measurement runs from Start to Stop and is added
// to the total, less the cost of one empty start/stop pair measured at construction.
class HiTimer {
 public:
  explicit HiTimer(Clock& clock = RealClock::Instance());
  ~HiTimer();
  HiTimer(const HiTimer&) = delete;
  HiTimer& operator=(const HiTimer&) = delete;

  void Start(bool reset);
  void Stop();
  void Reset();
  // Seconds since Start of the running measurement; 0 when not running; never negative.
  double LapSeconds();
  // Accumulated seconds, including the running measurement up to its last reading.
  double TotalSeconds() const;
  bool Running() const { return running_; }

  // Moves the timer to another clock (the selected drive's); stops a running measurement
  // and clears the total.
  void SetClock(Clock& clock);

 private:
  void Calibrate();
  int64_t Elapsed(int64_t from, int64_t to) const;

  Clock* clock_;
  bool running_ = false;
  int64_t start_ = 0;
  int64_t stop_ = 0;
  int64_t total_ = 0;
  int64_t overhead_ = 0;
};

}  // namespace dorvex
