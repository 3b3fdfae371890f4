#pragma once

#include <cstdint>

#include "virtual/disc.h"

// The pre-groove's address errors as the drive counts them while it follows the groove of a
// recordable disc: ATIP frames on CD (one per block), ADIP units on DVD (13 per block). Each
// unit is read wrong by chance, keyed by the profile's seed and the unit's position, at the
// disc's `ater` level (rising towards the outer edge) or an `atip-errors` span's level; an
// error spills into the next unit now and then, which the drive counts as a continuous error.
namespace dorvex::vdrive {

struct GrooveCounts {
  uint32_t units = 0;       // address units checked
  uint32_t errors = 0;      // read wrong
  uint32_t continuous = 0;  // read wrong right after one read wrong
};

// Address units per block: 1 ATIP frame on CD, 13 ADIP units on DVD.
uint32_t GrooveUnitsPerBlock(const Disc& disc);

// A disc has a pre-groove to follow: CD-R/RW with ATIP, DVD±R/RW.
bool HasGroove(const Disc& disc);

class GrooveModel {
 public:
  GrooveModel(const Disc& disc, uint64_t seed) : disc_(disc), seed_(seed) {}

  // The counts of the groove under blocks [from, to); work grows with the span only.
  GrooveCounts Count(uint32_t from, uint32_t to) const;

 private:
  double ErrorChance(uint32_t block) const;
  bool Wrong(uint64_t unit, double chance) const;

  const Disc& disc_;
  uint64_t seed_;
};

}  // namespace dorvex::vdrive
