#include "virtual/measure/defects.h"

#include <algorithm>
#include <cmath>

namespace dorvex::vdrive {

uint32_t DefaultDefectLength(DefectKind kind) {
  switch (kind) {
    case DefectKind::Unreadable:
    case DefectKind::Servo:
      return 75;
    case DefectKind::SkipBack:
      return 150;
    case DefectKind::Jump:
      return 300;
    case DefectKind::Spike:
      return 1;
    case DefectKind::AtipErrors:
      return 750;
    case DefectKind::Skip:
      return 450;
  }
  return 1;
}

const Defect* DefectIn(const Disc& disc, DefectKind kind, uint32_t from, uint32_t to) {
  for (const Defect& d : disc.defects) {
    if (d.kind != kind) continue;
    const uint64_t end = uint64_t{d.lba} + std::max<uint32_t>(d.length, 1);
    if (d.lba < to && end > from) return &d;
  }
  return nullptr;
}

uint16_t SpikeValue(const Defect& spike) {
  if (spike.level <= 0) return 255;
  return static_cast<uint16_t>(std::min(std::round(spike.level), 65535.0));
}

}  // namespace dorvex::vdrive
