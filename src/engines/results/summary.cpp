#include "engines/results/summary.h"

namespace dorvex {

int32_t MaxCount(const SampleList& samples, int32_t ScanSample::*count) {
  int32_t best = 0;
  for (const ScanSample& s : samples) {
    const int32_t v = s.*count;
    if (v != kUnreadableCount && v > best) best = v;
  }
  return best;
}

}  // namespace dorvex
