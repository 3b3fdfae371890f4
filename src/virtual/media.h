#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dorvex::vdrive {

// The kinds of media a drive tells apart. The order is the index of per-media tables and of
// kMediaTraits; a new kind is one value here and one row there.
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

// The DVD physical format information of the lead-in (or the pre-groove of a blank disc).
struct PhysicalFormat {
  uint8_t bookType = 0;  // 0 DVD-ROM, 1 DVD-RAM, 2 DVD-R, 3 DVD-RW, 9 DVD+RW, 10 DVD+R, 14 DVD+R DL
  uint8_t partVersion = 1;
  uint8_t discSize = 0;          // 0: 120 mm
  uint8_t maxRate = 15;          // 0: 2.52, 1: 5.04, 2: 10.08 Mbit/s, 15: not specified
  uint8_t layerType = 1;         // bit 0 embossed, bit 1 recordable, bit 2 rewritable
  uint8_t linearDensity = 0;     // 0: 0.267 um/bit, 1: 0.293, 4: 0.280-0.291, ...
  uint8_t trackDensity = 0;      // 0: 0.74 um/track, 1: 0.80, 2: 0.615
  uint32_t dataStart = 0x30000;  // physical sector number of the first data sector
};

// Families share the lead-in's identification (media id, media type) and the commands that
// read it.
enum class MediaFamily : uint8_t { Cd, DvdRom, DvdMinus, DvdPlus, DvdRam };

// How a disc takes data.
enum class Recording : uint8_t {
  Pressed,     // not at all
  Sequential,  // in sessions and tracks, at the next writable address
  // DVD-RW: sequential recording, or anywhere once formatted for restricted overwrite
  SequentialOrOverwrite,
  FormattedRandom,  // anywhere once formatted (DVD+RW)
  Random,           // anywhere, always formatted (DVD-RAM)
};

// The pre-groove's addresses the drive reads while following it.
enum class Groove : uint8_t { None, Atip, Adip };

// Everything the drive's code needs to know of a kind of medium.
struct MediaTraits {
  Media media;
  std::string_view name;  // in profiles: speed tables, profile lists, a new disc's kind
  MediaFamily family;
  Recording recording;
  bool erasable;   // BLANK or formatting clears it; READ DISC INFORMATION's erasable bit
  bool blankable;  // BLANK
  Groove groove;
  // MMC profile (DVD-RW: sequential recording) and the restricted overwrite profile.
  uint16_t profile;
  uint16_t overwriteProfile;
  uint8_t mediaIdLength;    // the pre-recorded manufacturer id's characters; 0: none
  uint32_t packetSize;      // fixed packets of a formatted disc; 0: none
  uint8_t layers;           // of a new disc
  uint32_t capacity;        // blocks of a new disc; 0: by its ATIP or its recorded end
  PhysicalFormat physical;  // of a new disc (DVD)
};

inline constexpr uint8_t kEmbossed = 1, kRecordable = 2, kRewritable = 4;

// One row per kind of medium, in the order of Media.
inline constexpr std::array<MediaTraits, kMediaCount> kMediaTraits = {{
    // clang-format off
    // media, name, family, recording, erasable, blankable, groove,
    // profile, overwrite profile, media id length, packet size, layers, capacity,
    // physical format {book type, version, size, rate, layer type, densities, data start}
    {Media::CdRom, "cd-rom", MediaFamily::Cd, Recording::Pressed, false, false, Groove::None,
     0x08, 0, 0, 0, 1, 0, {}},
    {Media::CdR, "cd-r", MediaFamily::Cd, Recording::Sequential, false, false, Groove::Atip,
     0x09, 0, 0, 0, 1, 0, {}},
    {Media::CdRw, "cd-rw", MediaFamily::Cd, Recording::Sequential, true, true, Groove::Atip,
     0x0A, 0, 0, 0, 1, 0, {}},
    {Media::DvdRom, "dvd-rom", MediaFamily::DvdRom, Recording::Pressed, false, false,
     Groove::None, 0x10, 0, 0, 0, 1, 0, {0, 1, 0, 2, kEmbossed, 0, 0, 0x30000}},
    {Media::DvdMinusR, "dvd-r", MediaFamily::DvdMinus, Recording::Sequential, false, false,
     Groove::Adip, 0x11, 0, 12, 0, 1, 2298496, {2, 5, 0, 15, kRecordable, 0, 0, 0x30000}},
    {Media::DvdMinusRw, "dvd-rw", MediaFamily::DvdMinus, Recording::SequentialOrOverwrite, true,
     true, Groove::Adip, 0x14, 0x13, 12, 16, 1, 2297888, {3, 2, 0, 2, kRewritable, 0, 0, 0x30000}},
    {Media::DvdPlusR, "dvd+r", MediaFamily::DvdPlus, Recording::Sequential, false, false,
     Groove::Adip, 0x1B, 0, 8, 0, 1, 2295104, {10, 1, 0, 15, kRecordable, 0, 0, 0x30000}},
    {Media::DvdPlusRw, "dvd+rw", MediaFamily::DvdPlus, Recording::FormattedRandom, true, false,
     Groove::Adip, 0x1A, 0, 8, 0, 1, 2295104, {9, 2, 0, 15, kRewritable, 0, 0, 0x30000}},
    {Media::DvdPlusRDl, "dvd+r-dl", MediaFamily::DvdPlus, Recording::Sequential, false, false,
     Groove::Adip, 0x2B, 0, 8, 0, 2, 4173824, {14, 1, 0, 15, kRecordable, 1, 0, 0x30000}},
    {Media::DvdRam, "dvd-ram", MediaFamily::DvdRam, Recording::Random, true, false, Groove::None,
     0x12, 0, 0, 0, 1, 2236704, {1, 6, 0, 2, kRewritable, 4, 2, 0x31000}},
    // clang-format on
}};

constexpr size_t Index(Media m) {
  return static_cast<size_t>(m);
}
constexpr bool RowsInMediaOrder() {
  for (size_t i = 0; i < kMediaCount; ++i) {
    if (Index(kMediaTraits[i].media) != i) return false;
  }
  return true;
}
static_assert(RowsInMediaOrder(), "kMediaTraits has one row per Media value, in its order");
constexpr const MediaTraits& Traits(Media m) {
  return kMediaTraits[Index(m)];
}

// A set of media as a bit mask (bit = index of the Media value).
using MediaSet = uint16_t;
constexpr MediaSet Bit(Media m) {
  return static_cast<MediaSet>(1u << static_cast<unsigned>(m));
}
constexpr bool Has(MediaSet set, Media m) {
  return (set & Bit(m)) != 0;
}

constexpr bool IsCd(Media m) {
  return Traits(m).family == MediaFamily::Cd;
}
constexpr bool IsDvd(Media m) {
  return !IsCd(m);
}
constexpr bool IsDvdPlus(Media m) {
  return Traits(m).family == MediaFamily::DvdPlus;
}
constexpr bool IsDvdMinus(Media m) {
  return Traits(m).family == MediaFamily::DvdMinus;
}
// Written once, in sessions and tracks.
constexpr bool IsWriteOnce(Media m) {
  return Traits(m).recording == Recording::Sequential && !Traits(m).erasable;
}
// DVD+R of one or two layers: its tracks are fragments it closes or finalizes.
constexpr bool IsDvdPlusWriteOnce(Media m) {
  return IsDvdPlus(m) && IsWriteOnce(m);
}
constexpr bool IsErasable(Media m) {
  return Traits(m).erasable;
}
// Formatted or not: FORMAT UNIT applies.
constexpr bool Formattable(Media m) {
  const Recording r = Traits(m).recording;
  return r == Recording::SequentialOrOverwrite || r == Recording::FormattedRandom ||
         r == Recording::Random;
}

constexpr MediaSet MediaOf(MediaFamily family) {
  MediaSet set = 0;
  for (const MediaTraits& t : kMediaTraits) {
    if (t.family == family) set = static_cast<MediaSet>(set | Bit(t.media));
  }
  return set;
}
inline constexpr MediaSet kAllCds = MediaOf(MediaFamily::Cd);
inline constexpr MediaSet kAllDvds = static_cast<MediaSet>((1u << kMediaCount) - 1) & ~kAllCds;

// The kind a profile names, or none.
constexpr const MediaTraits* FindMedia(std::string_view name) {
  for (const MediaTraits& t : kMediaTraits) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace dorvex::vdrive
