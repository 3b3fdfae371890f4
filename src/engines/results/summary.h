#pragma once

#include <cstdint>

#include "engines/frame/scan_sample.h"

namespace dorvex {

// The largest count of a list (a SampleList or a test's SampleStore), leaving out unreadable
// samples; 0 for an empty list.
template <class List>
int32_t MaxCount(const List& samples, int32_t ScanSample::*count) {
  int32_t best = 0;
  for (const ScanSample& s : samples) {
    const int32_t v = s.*count;
    if (v != kUnreadableCount && v > best) best = v;
  }
  return best;
}

}  // namespace dorvex
