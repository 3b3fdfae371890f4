#pragma once

#include <cstdint>

// How often the count displays of a DVD scan are rewritten: each sample kind rewrites them on
// every (interval + 1)-th report, so the displays keep pace with the drive without slowing the
// measurement.
namespace dorvex {

// The base interval for a read speed: 5 up to 8000 KB/s, 8 below 10800, 12 below 18000, 15
// from 18000 on.
int RefreshBase(double kbPerSecond);
// trunc(8 / sum x base); a sum below 1 counts as 1.
int RefreshInterval(int sum, int base);
// The base before the first speed measurement.
inline constexpr int kInitialRefreshBase = 5;

// One sample kind's refresh counter.
struct RefreshCounter {
  int counter = 0;
  int interval = kInitialRefreshBase;

  // Counts one report; true when this report rewrites the displays (the counter had reached
  // the interval), which starts the count again.
  bool Tick() {
    if (counter++ < interval) return false;
    counter = 0;
    return true;
  }
  // The next Tick rewrites the displays.
  void Force() { counter = interval; }
};

}  // namespace dorvex
