#include "system/clock.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "system/pacing_stop.h"

namespace dorvex {

RealClock& RealClock::Instance() {
  static RealClock clock;
  return clock;
}

#ifdef _WIN32
// The performance counter: its frequency is fixed at boot, so it is read once.
int64_t RealClock::NowNanos() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : int64_t{0};
  }();
  LARGE_INTEGER count;
  if (frequency == 0 || !QueryPerformanceCounter(&count)) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Whole seconds and the rest apart, so that the product never leaves 64 bits.
  const int64_t seconds = count.QuadPart / frequency;
  const int64_t rest = count.QuadPart % frequency;
  return seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency;
}
#else
int64_t RealClock::NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
#endif

void RealClock::Sleep(std::chrono::nanoseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

int64_t RealClock::CalendarSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

// The longest single advance: about 13 days of drive time, far beyond any command, and far
// enough from the end of the 64-bit count that the sum of advances never wraps.
constexpr int64_t kMaxAdvanceNanos = int64_t{1} << 50;
// A paced sleep wakes this often to see whether pacing has stopped.
constexpr auto kPaceSlice = std::chrono::milliseconds(50);

std::atomic<bool> pacingStopped{false};

// Nanoseconds of a number of seconds (or of nanoseconds as a double), without the undefined
// conversion of a value beyond the 64-bit range: NaN and negatives are 0.
int64_t ClampedNanos(double nanos) {
  if (!(nanos > 0)) return 0;
  if (nanos >= static_cast<double>(kMaxAdvanceNanos)) return kMaxAdvanceNanos;
  return static_cast<int64_t>(nanos);
}

}  // namespace

void StopVirtualPacing() {
  pacingStopped.store(true, std::memory_order_relaxed);
}

bool VirtualPacingStopped() {
  return pacingStopped.load(std::memory_order_relaxed);
}

void VirtualClock::Advance(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return;
  const int64_t step = std::min<int64_t>(duration.count(), kMaxAdvanceNanos);
  const int64_t before = now_.fetch_add(step, std::memory_order_relaxed);
  const double pace = Pace();
  if (pace > 0.0 && !pacingStopped.load(std::memory_order_relaxed)) PaceTo(before + step, pace);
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
  const auto due = realAnchor_ + std::chrono::nanoseconds(ClampedNanos(
                                     static_cast<double>(virtualNow - virtualAnchor_) / pace));
  if (due - real >= kMinSleep) {
    lock.unlock();
    // In slices, so that a stop or a change of pace is seen within one.
    while (!pacingStopped.load(std::memory_order_relaxed) && Pace() == pace) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= due) break;
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(due - now, kPaceSlice));
    }
  } else if (real - due > kMaxLag) {
    realAnchor_ = real;
    virtualAnchor_ = virtualNow;
  }
}

void VirtualClock::AdvanceSeconds(double seconds) {
  Advance(std::chrono::nanoseconds(ClampedNanos(seconds * 1e9)));
}

}  // namespace dorvex
