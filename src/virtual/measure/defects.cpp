/*
 * Looks up a disc's profile defects by kind and position. IndexDefects sorts them by kind, then
 * LBA, and stores in defectReach the furthest end reached by any same-kind defect up to each
 * index. While defectReach matches the defect count, lookups binary-search within the kind's span;
 * otherwise every defect is scanned.
 */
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

namespace {

uint64_t EndOf(const Defect& d) {
  // A zero-length defect still covers its start block (LBA 100, length 0 ends at 101); the 64-bit
  // sum cannot wrap.
  return uint64_t{d.lba} + std::max<uint32_t>(d.length, 1);
}

bool Indexed(const Disc& disc) {
  return disc.defectReach.size() == disc.defects.size();
}

// The indices of the defects of `kind` on an indexed disc.
std::pair<size_t, size_t> KindSpan(const Disc& disc, DefectKind kind) {
  const auto& all = disc.defects;
  // Relies on the kind-first order of IndexDefects; a kind with no defects gives an empty span at
  // its sorted position.
  const auto first = std::partition_point(all.begin(), all.end(),
                                          [kind](const Defect& d) { return d.kind < kind; });
  const auto last =
      std::partition_point(first, all.end(), [kind](const Defect& d) { return d.kind == kind; });
  return {static_cast<size_t>(first - all.begin()), static_cast<size_t>(last - all.begin())};
}

}  // namespace

void IndexDefects(Disc& disc) {
  // stable_sort keeps profile order among defects of the same kind and LBA.
  std::stable_sort(disc.defects.begin(), disc.defects.end(), [](const Defect& a, const Defect& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.lba < b.lba;
  });
  disc.defectReach.assign(disc.defects.size(), 0);
  for (size_t i = 0; i < disc.defects.size(); ++i) {
    const bool sameKind = i > 0 && disc.defects[i - 1].kind == disc.defects[i].kind;
    // Example: same-kind defects at LBA 0 length 300 and LBA 100 length 10 both get reach 300,
    // keeping reach non-decreasing within a kind as DefectIn needs.
    disc.defectReach[i] = std::max(sameKind ? disc.defectReach[i - 1] : 0, EndOf(disc.defects[i]));
  }
}

std::pair<size_t, size_t> DefectsStartingIn(const Disc& disc, DefectKind kind, double from,
                                            double to) {
  // On an unindexed disc the caller must filter by kind and range itself.
  if (!Indexed(disc)) return {0, disc.defects.size()};
  const auto [first, last] = KindSpan(disc, kind);
  const auto begin = disc.defects.begin();
  const auto low = std::partition_point(begin + first, begin + last,
                                        [from](const Defect& d) { return d.lba < from; });
  // low is the first start not below from, high the first start above to, so both ends of [from,
  // to] are included.
  const auto high =
      std::partition_point(low, begin + last, [to](const Defect& d) { return d.lba <= to; });
  return {static_cast<size_t>(low - begin), static_cast<size_t>(high - begin)};
}

const Defect* DefectIn(const Disc& disc, DefectKind kind, uint32_t from, uint32_t to) {
  if (Indexed(disc)) {
    // Within a kind the reach never falls: the first defect reaching past `from` overlaps
    // the range when it starts before `to`.
    const auto [first, last] = KindSpan(disc, kind);
    const auto reach = disc.defectReach.begin();
    // Every defect before i ends at or before from, and defect i itself ends past it; if it starts
    // at or after to, no later one can start earlier.
    const size_t i =
        static_cast<size_t>(std::partition_point(reach + first, reach + last,
                                                 [from](uint64_t end) { return end <= from; }) -
                            reach);
    if (i < last && disc.defects[i].lba < to && EndOf(disc.defects[i]) > from) {
      return &disc.defects[i];
    }
    return nullptr;
  }
  // The scan returns the first match in list order, which need not be the one starting first.
  for (const Defect& d : disc.defects) {
    if (d.kind != kind) continue;
    if (d.lba < to && EndOf(d) > from) return &d;
  }
  return nullptr;
}

uint16_t SpikeValue(const Defect& spike) {
  // A level of 0 or below reads 255; level 12.6 reads 13, and levels above 65535 read 65535.
  if (spike.level <= 0) return 255;
  return static_cast<uint16_t>(std::min(std::round(spike.level), 65535.0));
}

}  // namespace dorvex::vdrive
