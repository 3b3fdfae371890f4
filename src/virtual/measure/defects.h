#pragma once

#include <cstdint>

#include "virtual/disc.h"

// The defects of a disc's profile as the measuring models look them up.
namespace dorvex::vdrive {

// The length a profile's defect gets when it names none: the blocks an unreadable or servo
// spot covers, how far a jump, skip-back or groove skip moves the pick-up (a jump and a groove
// skip far enough for the scans to notice), the span of a spike or of groove errors.
uint32_t DefaultDefectLength(DefectKind kind);

// The first defect of `kind` overlapping blocks [from, to), or null.
const Defect* DefectIn(const Disc& disc, DefectKind kind, uint32_t from, uint32_t to);

// The value both counters read at a spike (its level, 255 when it has none).
uint16_t SpikeValue(const Defect& spike);

}  // namespace dorvex::vdrive
