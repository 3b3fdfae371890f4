/*
 * Converts a position into the per cent of a start–end range it has reached, clamped to 0–100.
 */
#include "engines/frame/progress.h"

namespace dorvex {

double Progress(int64_t position, int64_t start, int64_t end) {
  if (end <= start || position <= start) return 0.0;
  if (position >= end) return 100.0;
  return static_cast<double>(position - start) * 100.0 / static_cast<double>(end - start);
}

}  // namespace dorvex
