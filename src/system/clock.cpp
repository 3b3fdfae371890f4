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
  const int64_t before = now_.fetch_add(duration.count(), std::memory_order_relaxed);
  const double pace = Pace();
  if (pace > 0.0) PaceTo(before + duration.count(), pace);
}

void VirtualClock::PaceTo(int64_t virtualNow, double pace) {
  // Shorter waits are left to add up: sleeping for microseconds costs more than it waits.
  constexpr auto kMinSleep = std::chrono::milliseconds(2);
  // Behind by more than this (the host was busy), pacing starts afresh instead of racing.
  constexpr auto kMaxLag = std::chrono::milliseconds(100);
  std::unique_lock lock(paceMutex_);
  const auto real = std::chrono::steady_clock::now();
  if (pace != pacedAt_) {
    pacedAt_ = pace;
    realAnchor_ = real;
    virtualAnchor_ = virtualNow;
    return;
  }
  const auto due = realAnchor_ + std::chrono::nanoseconds(static_cast<int64_t>(
                                     static_cast<double>(virtualNow - virtualAnchor_) / pace));
  if (due - real >= kMinSleep) {
    lock.unlock();
    std::this_thread::sleep_until(due);
  } else if (real - due > kMaxLag) {
    realAnchor_ = real;
    virtualAnchor_ = virtualNow;
  }
}

void VirtualClock::AdvanceSeconds(double seconds) {
  if (seconds > 0.0) Advance(std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9)));
}

}  // namespace dorvex
