#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace dorvex {

// Where time comes from. Real drives run on the monotonic clock; virtual drives run on a
// clock that only moves when the emulator models work or when someone sleeps on it, so a
// whole-disc scan in a test takes milliseconds and repeats exactly.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in nanoseconds; only differences mean anything.
  virtual int64_t NowNanos() = 0;
  virtual void Sleep(std::chrono::nanoseconds duration) = 0;
  // Seconds since the epoch, used to seed random seek positions.
  virtual int64_t CalendarSeconds() = 0;
  virtual bool IsVirtual() const = 0;

  void SleepMs(int64_t ms) { Sleep(std::chrono::milliseconds(ms)); }
};

class RealClock final : public Clock {
 public:
  static RealClock& Instance();
  int64_t NowNanos() override;
  void Sleep(std::chrono::nanoseconds duration) override;
  int64_t CalendarSeconds() override;
  bool IsVirtual() const override { return false; }
};

// Virtual time. Safe to read from any thread; advanced by the thread using the drive.
class VirtualClock final : public Clock {
 public:
  // pace 0 runs as fast as possible; pace N makes virtual time run N times faster than real
  // time (the advancing thread sleeps the real share), for watching a scan.
  explicit VirtualClock(double pace = 0.0) : pace_(pace) {}

  int64_t NowNanos() override { return now_.load(std::memory_order_relaxed); }
  void Sleep(std::chrono::nanoseconds duration) override { Advance(duration); }
  // A fixed calendar time, so seeded randomness repeats.
  int64_t CalendarSeconds() override { return kFixedCalendarSeconds; }
  bool IsVirtual() const override { return true; }

  void Advance(std::chrono::nanoseconds duration);
  void AdvanceSeconds(double seconds);
  void SetPace(double pace) { pace_.store(pace, std::memory_order_relaxed); }
  double Pace() const { return pace_.load(std::memory_order_relaxed); }

  static constexpr int64_t kFixedCalendarSeconds = 1'700'000'000;

 private:
  // Sleeps until real time has caught up with virtual time `virtualNow` at `pace`.
  void PaceTo(int64_t virtualNow, double pace);

  std::atomic<int64_t> now_{0};
  std::atomic<double> pace_;
  // Pacing runs against one real and virtual starting point rather than sleeping each advance
  // on its own: the many tiny advances of a scan would otherwise cost a sleep's overhead each.
  std::mutex paceMutex_;
  double pacedAt_ = 0.0;  // the pace the anchors belong to; 0 before the first paced advance
  std::chrono::steady_clock::time_point realAnchor_;
  int64_t virtualAnchor_ = 0;
};

}  // namespace dorvex
