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
  return uint64_t{d.lba} + std::max<uint32_t>(d.length, 1);
}

bool Indexed(const Disc& disc) {
  return disc.defectOrder.size() == disc.defects.size() &&
         disc.defectReach.size() == disc.defects.size();
}

// The places in the order that hold the defects of `kind`, on an indexed disc.
std::pair<size_t, size_t> KindSpan(const Disc& disc, DefectKind kind) {
  const auto& order = disc.defectOrder;
  const auto kindOf = [&disc](uint32_t i) { return disc.defects[i].kind; };
  const auto first = std::partition_point(order.begin(), order.end(),
                                          [&](uint32_t i) { return kindOf(i) < kind; });
  const auto last =
      std::partition_point(first, order.end(), [&](uint32_t i) { return kindOf(i) == kind; });
  return {static_cast<size_t>(first - order.begin()), static_cast<size_t>(last - order.begin())};
}

}  // namespace

void IndexDefects(Disc& disc) {
  const auto& d = disc.defects;
  disc.defectOrder.resize(d.size());
  for (size_t i = 0; i < d.size(); ++i) disc.defectOrder[i] = static_cast<uint32_t>(i);
  std::stable_sort(disc.defectOrder.begin(), disc.defectOrder.end(), [&d](uint32_t a, uint32_t b) {
    return d[a].kind != d[b].kind ? d[a].kind < d[b].kind : d[a].lba < d[b].lba;
  });
  disc.defectReach.assign(d.size(), 0);
  for (size_t k = 0; k < d.size(); ++k) {
    const Defect& here = d[disc.defectOrder[k]];
    const bool sameKind = k > 0 && d[disc.defectOrder[k - 1]].kind == here.kind;
    disc.defectReach[k] = std::max(sameKind ? disc.defectReach[k - 1] : 0, EndOf(here));
  }
}

void ForEachDefectStartingIn(const Disc& disc, DefectKind kind, double from, double to,
                             const std::function<void(size_t)>& visit) {
  if (!Indexed(disc)) {
    for (size_t i = 0; i < disc.defects.size(); ++i) visit(i);
    return;
  }
  const auto [first, last] = KindSpan(disc, kind);
  const auto& order = disc.defectOrder;
  const auto begin = order.begin();
  const auto low = std::partition_point(begin + first, begin + last,
                                        [&](uint32_t i) { return disc.defects[i].lba < from; });
  for (auto at = low; at != begin + last && disc.defects[*at].lba <= to; ++at) visit(*at);
}

const Defect* DefectIn(const Disc& disc, DefectKind kind, uint32_t from, uint32_t to) {
  if (Indexed(disc)) {
    // Within a kind the reach never falls: the first defect reaching past `from` overlaps
    // the range when it starts before `to`.
    const auto [first, last] = KindSpan(disc, kind);
    const auto reach = disc.defectReach.begin();
    const size_t k =
        static_cast<size_t>(std::partition_point(reach + first, reach + last,
                                                 [from](uint64_t end) { return end <= from; }) -
                            reach);
    if (k < last) {
      const Defect& d = disc.defects[disc.defectOrder[k]];
      if (d.lba < to && EndOf(d) > from) return &d;
    }
    return nullptr;
  }
  for (const Defect& d : disc.defects) {
    if (d.kind != kind) continue;
    if (d.lba < to && EndOf(d) > from) return &d;
  }
  return nullptr;
}

uint16_t SpikeValue(const Defect& spike) {
  if (spike.level <= 0) return 255;
  return static_cast<uint16_t>(std::min(std::round(spike.level), 65535.0));
}

}  // namespace dorvex::vdrive
