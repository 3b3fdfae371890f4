/*
 * Counts wrong groove units over a block range, one unit per block on CD and 13 on DVD. Each
 * unit's error is drawn from the seed and the unit number alone, so any sub-range sees the same
 * per-unit outcomes. An error may also spill into the next unit, and wrong units following a wrong
 * unit count as continuous. The chance per block comes from the disc's mean level, the radial
 * factor and any groove-error defect span.
 */
#include "virtual/measure/groove_model.h"

#include <algorithm>

#include "virtual/measure/defects.h"
#include "virtual/measure/error_model.h"
#include "virtual/measure/noise.h"

namespace dorvex::vdrive {

namespace {

constexpr uint32_t kAdipUnitsPerBlock = 13;
// A span of groove errors without a level of its own.
constexpr double kDefaultSpanPercent = 10.0;
// How often an error carries into the next unit.
constexpr double kSpillChance = 0.5;

}  // namespace

uint32_t GrooveUnitsPerBlock(const Disc& disc) {
  return IsCd(disc.media) ? 1 : kAdipUnitsPerBlock;
}

bool HasGroove(const Disc& disc) {
  // Media with ATIP have a groove only when the disc carries ATIP data; ADIP media always do.
  switch (Traits(disc.media).groove) {
    case Groove::Atip:
      return disc.atip.has_value();
    case Groove::Adip:
      return true;
    case Groove::None:
      return false;
  }
  return false;
}

double GrooveModel::ErrorChance(uint32_t block) const {
  // levels.ater is a percent that a span can only raise: a mean of 2 with factor 1 inside a span
  // without a level gives 10%.
  double percent = disc_.levels.ater * RadialErrorFactor(disc_, block);
  if (const Defect* span = DefectIn(disc_, DefectKind::AtipErrors, block, block + 1)) {
    percent = std::max(percent, span->level > 0 ? span->level : kDefaultSpanPercent);
  }
  return std::clamp(percent / 100.0, 0.0, 1.0);
}

bool GrooveModel::Wrong(uint64_t unit, double chance) const {
  return noise::Unit(noise::Key(seed_, noise::kSaltGroove, unit)) < chance;
}

GrooveCounts GrooveModel::Count(uint32_t from, uint32_t to) const {
  GrooveCounts counts;
  // An empty or reversed range counts nothing.
  if (to <= from) return counts;
  const uint64_t perBlock = GrooveUnitsPerBlock(disc_);
  // Computed in 64 bits, so a block number times 13 does not wrap.
  const uint64_t first = from * perBlock;
  const uint64_t end = to * perBlock;
  counts.units = static_cast<uint32_t>(end - first);

  const auto chanceOf = [&](uint64_t unit) {
    return ErrorChance(static_cast<uint32_t>(unit / perBlock));
  };
  const auto spills = [&](uint64_t unit) {
    return noise::Unit(noise::Key(seed_, noise::kSaltSpill, unit)) < kSpillChance;
  };
  // The unit before the span decides whether its first unit continues an error.
  bool primaryBefore = false;
  bool wrongBefore = false;
  // Redraws the two units before the span as a full scan would: unit first-1 is wrong if its own
  // draw is, or if unit first-2 drew wrong and spilled into it.
  if (first >= 1) {
    primaryBefore = Wrong(first - 1, chanceOf(first - 1));
    const bool twoBefore = first >= 2 && Wrong(first - 2, chanceOf(first - 2));
    wrongBefore = primaryBefore || (twoBefore && spills(first - 1));
  }
  uint32_t block = from;
  double chance = ErrorChance(block);
  for (uint64_t unit = first; unit < end; ++unit) {
    // The chance is fetched once per block, so once every 13 units on DVD.
    if (unit / perBlock != block) {
      block = static_cast<uint32_t>(unit / perBlock);
      chance = ErrorChance(block);
    }
    const bool primary = Wrong(unit, chance);
    // Only a primary error spills, so a spilled error never spills further.
    const bool wrong = primary || (primaryBefore && spills(unit));
    counts.errors += wrong;
    // Example: primary draws wrong, wrong, right count 2 errors and 1 continuous, or 3 and 2 if
    // the third unit's spill draw hits.
    counts.continuous += wrong && wrongBefore;
    primaryBefore = primary;
    wrongBefore = wrong;
  }
  return counts;
}

}  // namespace dorvex::vdrive
