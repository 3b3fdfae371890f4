#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "virtual/disc.h"

// The defects of a disc's profile as the measuring models look them up.
namespace dorvex::vdrive {

// The length a profile's defect gets when it names none: the blocks an unreadable or servo
// spot covers, how far a jump, skip-back or groove skip moves the pick-up (a jump and a groove
// skip far enough for the scans to notice), the span of a spike or of groove errors.
uint32_t DefaultDefectLength(DefectKind kind);

// The most defects a disc's profile may list.
inline constexpr size_t kMaxDefects = 10000;

// Sorts the defects by kind and position and fills `defectReach`, so that lookups take
// logarithmic time.
void IndexDefects(Disc& disc);

// A defect of `kind` overlapping blocks [from, to) (the one starting first on an indexed
// disc), or null.
const Defect* DefectIn(const Disc& disc, DefectKind kind, uint32_t from, uint32_t to);

// The indices [first, last) of the defects that may be of `kind` and start within
// [from, to]: exactly those on an indexed disc, every defect otherwise.
std::pair<size_t, size_t> DefectsStartingIn(const Disc& disc, DefectKind kind, double from,
                                            double to);

// The value both counters read at a spike (its level, 255 when it has none).
uint16_t SpikeValue(const Defect& spike);

}  // namespace dorvex::vdrive
