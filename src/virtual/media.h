#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::vdrive {

// The kinds of media a drive tells apart. The order is the index of per-media tables.
enum class Media : uint8_t {
  CdRom,
  CdR,
  CdRw,
  DvdRom,
  DvdMinusR,
  DvdMinusRw,
  DvdPlusR,
  DvdPlusRw,
  DvdPlusRDl,
  DvdRam,
};
inline constexpr size_t kMediaCount = 10;

// A set of media as a bit mask (bit = index of the Media value).
using MediaSet = uint16_t;
constexpr MediaSet Bit(Media m) {
  return static_cast<MediaSet>(1u << static_cast<unsigned>(m));
}
constexpr bool Has(MediaSet set, Media m) {
  return (set & Bit(m)) != 0;
}
inline constexpr MediaSet kAllCds = Bit(Media::CdRom) | Bit(Media::CdR) | Bit(Media::CdRw);
inline constexpr MediaSet kAllDvds =
    Bit(Media::DvdRom) | Bit(Media::DvdMinusR) | Bit(Media::DvdMinusRw) | Bit(Media::DvdPlusR) |
    Bit(Media::DvdPlusRw) | Bit(Media::DvdPlusRDl) | Bit(Media::DvdRam);

constexpr size_t Index(Media m) {
  return static_cast<size_t>(m);
}
constexpr bool IsCd(Media m) {
  return Has(kAllCds, m);
}
constexpr bool IsDvd(Media m) {
  return !IsCd(m);
}
// Written once, in sessions and tracks.
constexpr bool IsWriteOnce(Media m) {
  return m == Media::CdR || m == Media::DvdMinusR || m == Media::DvdPlusR || m == Media::DvdPlusRDl;
}
constexpr bool IsErasable(Media m) {
  return m == Media::CdRw || m == Media::DvdMinusRw || m == Media::DvdPlusRw || m == Media::DvdRam;
}

}  // namespace dorvex::vdrive
