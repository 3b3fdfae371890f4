#pragma once

#include <cstdint>

#include "virtual/disc.h"

// The error counts a drive reports while it plays a recorded disc: C1 and C2 per second of CD,
// PI and PIF per ECC block of DVD. Each count is drawn from the profile's seed and the
// position alone, around the disc's mean levels, rising towards the outer edge; spikes read
// the same high value in both counters. O(1) per count, no allocation.
namespace dorvex::vdrive {

struct CountPair {
  uint16_t first = 0;   // C1 or PI
  uint16_t second = 0;  // C2 or PIF
};

// How much the error level at a block differs from the disc's mean: below 1 near the centre,
// up to about 1.8 at the outer edge, about 1 over a whole disc.
double RadialErrorFactor(const Disc& disc, uint32_t lba);

class ErrorModel {
 public:
  ErrorModel(const Disc& disc, uint64_t seed) : disc_(disc), seed_(seed) {}

  // C1 and C2 of the second of disc [75 x second, 75 x second + 75) in LBA.
  CountPair CdSecond(uint32_t second) const;
  // PI and PIF of the ECC block [16 x block, 16 x block + 16).
  CountPair EccBlock(uint32_t block) const;

 private:
  uint16_t Draw(double mean, uint64_t salt, uint64_t unit) const;

  const Disc& disc_;
  uint64_t seed_;
};

}  // namespace dorvex::vdrive
