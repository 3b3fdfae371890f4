#pragma once

#include <cstdint>
#include <vector>

namespace dorvex {

// A count that marks a position the drive could not read.
inline constexpr int32_t kUnreadableCount = 0x7FFFFFFF;

// One measured sample. The position is the only key; what the counts mean depends on the
// list that holds the sample:
//   CD error sample   position, C1, C2            (cdSamples)
//   DVD error sample  position, PI sum, PIF sum   (dvdSamples: PI and PIF share one interval)
//   PI sample         position, PI sum            (piSamples)
//   PIF sample        position, PIF sum           (pifSamples)
//   ATIP/ADIP sample  position, errors, continuous errors, units checked (atipSamples)
struct ScanSample {
  int32_t position = 0;
  int32_t count1 = 0;
  int32_t count2 = 0;
  int32_t count3 = 0;
  bool operator==(const ScanSample&) const = default;
};

using SampleList = std::vector<ScanSample>;

}  // namespace dorvex
