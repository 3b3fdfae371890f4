#include "system/clock.h"

#include <thread>

namespace dorvex {

RealClock& RealClock::Instance() {
  static RealClock clock;
  return clock;
}

int64_t RealClock::NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RealClock::Sleep(std::chrono::nanoseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

int64_t RealClock::CalendarSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void VirtualClock::Advance(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return;
  now_.fetch_add(duration.count(), std::memory_order_relaxed);
  const double pace = Pace();
  if (pace > 0.0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(
        static_cast<int64_t>(static_cast<double>(duration.count()) / pace)));
  }
}

void VirtualClock::AdvanceSeconds(double seconds) {
  if (seconds > 0.0) Advance(std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9)));
}

}  // namespace dorvex
