/*
 * A stopwatch that adds each Start to Stop span to total_, less overhead_. Calibrate measures
 * overhead_ at construction and again after each change of clock.
 */
#include "system/hi_timer.h"

namespace dorvex {

namespace {
constexpr double kNanosPerSecond = 1e9;
}

HiTimer::HiTimer(Clock& clock) : clock_(&clock) { Calibrate(); }

// overhead_ is zeroed first so the calibrating pair measures its raw cost: readings of 100 and 140
// ns give an overhead of 40.
void HiTimer::Calibrate() {
  // One empty start/stop pair tells what the two readings cost.
  overhead_ = 0;
  total_ = 0;
  Start(false);
  Stop();
  overhead_ = total_;
  total_ = 0;
  start_ = stop_ = 0;
}

HiTimer::~HiTimer() {
  if (running_) Stop();
}

int64_t HiTimer::Elapsed(int64_t from, int64_t to) const {
  // Clamped at zero, so a span shorter than the overhead adds nothing rather than subtracting.
  const int64_t d = to - from - overhead_;
  return d > 0 ? d : 0;
}

void HiTimer::Start(bool reset) {
  if (reset) Reset();
  start_ = clock_->NowNanos();
  stop_ = start_;
  running_ = true;
}

void HiTimer::Stop() {
  if (!running_) return;
  stop_ = clock_->NowNanos();
  total_ += Elapsed(start_, stop_);
  running_ = false;
}

void HiTimer::Reset() {
  if (running_) Stop();
  total_ = 0;
}

double HiTimer::LapSeconds() {
  if (!running_) return 0.0;
  // Moves stop_ forward, so TotalSeconds also counts the running span up to this reading.
  stop_ = clock_->NowNanos();
  return static_cast<double>(Elapsed(start_, stop_)) / kNanosPerSecond;
}

double HiTimer::TotalSeconds() const {
  const int64_t ticks = running_ ? total_ + Elapsed(start_, stop_) : total_;
  return static_cast<double>(ticks) / kNanosPerSecond;
}

void HiTimer::SetClock(Clock& clock) {
  if (clock_ == &clock) return;
  if (running_) Stop();
  clock_ = &clock;
  Calibrate();
}

}  // namespace dorvex
