/*
 * Picks a DVD display refresh interval: a base from the read speed, scaled by 8 / sum. Sum 3 at
 * base 8 gives trunc(21.33) = 21.
 */
#include "engines/frame/refresh.h"

namespace dorvex {

int RefreshBase(double kbPerSecond) {
  if (kbPerSecond <= 8000.0) return 5;
  if (kbPerSecond < 10800.0) return 8;
  if (kbPerSecond < 18000.0) return 12;
  return 15;
}

int RefreshInterval(int sum, int base) {
  const double divisor = sum < 1 ? 1.0 : static_cast<double>(sum);
  return static_cast<int>(8.0 / divisor * static_cast<double>(base));
}

}  // namespace dorvex
