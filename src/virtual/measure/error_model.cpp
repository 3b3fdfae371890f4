#include "virtual/measure/error_model.h"

#include <algorithm>
#include <cmath>

#include "virtual/measure/defects.h"
#include "virtual/measure/noise.h"
#include "virtual/performance.h"

namespace dorvex::vdrive {

namespace {

constexpr uint32_t kCdSecondBlocks = 75;
constexpr uint32_t kEccBlocks = 16;
// The disc's PI level is per 8 ECC blocks (the usual sum); the drive reports one block.
constexpr double kPiSumBlocks = 8;

}  // namespace

double RadialErrorFactor(const Disc& disc, uint32_t lba) {
  const double inner = IsCd(disc.media) ? kCdInnerMm : kDvdInnerMm;
  const double x = std::clamp((RadiusMm(disc, lba) - inner) / (kOuterMm - inner), 0.0, 1.0);
  // 0.5 + 1.5 x^2 averages about 1.1 over the blocks of a full disc.
  return (0.5 + 1.5 * x * x) / 1.1;
}

uint16_t ErrorModel::Draw(double mean, uint64_t salt, uint64_t unit) const {
  if (mean <= 0) return 0;
  const uint64_t h = noise::Key(seed_, salt, unit);
  // Half the level always, half spread exponentially: mostly near the mean, now and then a
  // burst several times higher. The fraction left is rounded up by chance, keeping the mean.
  const double spread = 0.5 - 0.5 * std::log(1.0 - noise::Unit(h));
  const double value = mean * spread + noise::Unit(noise::Mix(h));
  return static_cast<uint16_t>(std::min(std::floor(value), 65535.0));
}

CountPair ErrorModel::CdSecond(uint32_t second) const {
  const uint32_t lba = second * kCdSecondBlocks;
  if (const Defect* spike = DefectIn(disc_, DefectKind::Spike, lba, lba + kCdSecondBlocks)) {
    const uint16_t v = SpikeValue(*spike);
    return {v, v};
  }
  const double factor = RadialErrorFactor(disc_, lba);
  return {Draw(disc_.levels.c1 * factor, noise::kSaltC1, second),
          Draw(disc_.levels.c2 * factor, noise::kSaltC2, second)};
}

CountPair ErrorModel::EccBlock(uint32_t block) const {
  const uint32_t lba = block * kEccBlocks;
  if (const Defect* spike = DefectIn(disc_, DefectKind::Spike, lba, lba + kEccBlocks)) {
    const uint16_t v = SpikeValue(*spike);
    return {v, v};
  }
  const double factor = RadialErrorFactor(disc_, lba);
  return {Draw(disc_.levels.pi / kPiSumBlocks * factor, noise::kSaltPi, block),
          Draw(disc_.levels.pif * factor, noise::kSaltPif, block)};
}

}  // namespace dorvex::vdrive
