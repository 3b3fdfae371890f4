// The built-in disc profiles: realistic discs of every kind the program tells apart. The
// disc kind each is meant to identify as is listed in docs/virtual-drive.md.
#include <string>

#include "virtual/builtin_profiles.h"

namespace dorvex::vdrive {

namespace {

using M = Media;

// Builds a session holding one track of `length` blocks from block `start`, with the session's
// second member set to true. The track is Mode 1 unless a mode is given.
Session OneTrack(uint32_t start, uint32_t length, TrackMode mode = TrackMode::Mode1) {
  Track t;
  t.start = start;
  t.length = length;
  t.mode = mode;
  return Session{{t}, true};
}

// Sets only the name, description and medium; every other field keeps its Disc default until the
// profile overrides it.
Disc Base(const char* name, const char* description, Media media) {
  Disc d;
  d.name = name;
  d.description = description;
  d.media = media;
  return d;
}

// Only the CD-RW profile passes a subtype other than 0.
Atip MakeAtip(Msf leadIn, Msf leadOut, uint8_t subType = 0) {
  Atip a;
  a.leadIn = leadIn;
  a.leadOut = leadOut;
  a.subType = subType;
  return a;
}

// bookType, version, max rate, layer type, linear density, track density.
PhysicalFormat Physical(uint8_t book, uint8_t version, uint8_t rate, uint8_t layerType,
                        uint8_t linear = 0, uint8_t track = 0) {
  // Linear and track density stay 0 unless given; only the DVD+R DL and DVD-RAM profiles pass
  // them.
  PhysicalFormat p;
  p.bookType = book;
  p.partVersion = version;
  p.maxRate = rate;
  p.layerType = layerType;
  p.linearDensity = linear;
  p.trackDensity = track;
  return p;
}

// The layer-type flags are separate bits, and each profile passes one of them.
constexpr uint8_t kEmbossed = 1, kRecordable = 2, kRewritable = 4;
constexpr uint32_t kDvdMinusRCapacity = 2298496;
constexpr uint32_t kDvdPlusCapacity = 2295104;
// Halved below for the DL profile's first layer: 4173824 / 2 = 2086912 blocks, the layer 0 size
// its description gives.
constexpr uint32_t kDvdPlusDlCapacity = 4173824;

DiscProfile Empty() {
  // Having no Disc at all marks an empty drive. The blank profiles are different: they have a Disc
  // that holds no sessions.
  return {"empty", "no disc in the drive (tray closed)", std::nullopt};
}

DiscProfile CdRom() {
  // Leaves atip unset, the only CD profile without ATIP data.
  Disc d = Base("cd-rom", "pressed CD-ROM, one Mode 1 track of 300000 blocks, no ATIP", M::CdRom);
  d.sessions = {OneTrack(0, 300000)};
  d.levels = {1.5, 0, 0, 0};
  return {d.name, d.description, d};
}

DiscProfile CdR() {
  Disc d = Base("cd-r", "recorded and closed CD-R, Taiyo Yuden (cyanine), 330000 blocks", M::CdR);
  d.atip = MakeAtip({97, 24, 1}, {79, 59, 74});
  d.sessions = {OneTrack(0, 330000)};
  d.ratedSpeed = 48;
  d.levels = {0.8, 0, 0, 0};
  return {d.name, d.description, d};
}

DiscProfile CdRBlank() {
  Disc d = Base("cd-r-blank", "blank CD-R, RiTEK 80 min", M::CdR);
  d.atip = MakeAtip({97, 31, 0}, {79, 59, 71});
  // A blank disc is marked unfinalized and given no sessions, so it has no tracks.
  d.finalized = false;
  d.ratedSpeed = 52;
  d.levels = {2.0, 0, 0, 0};
  return {d.name, d.description, d};
}

DiscProfile CdRw() {
  Disc d =
      Base("cd-rw", "recorded and closed high speed CD-RW, Mitsubishi, 250000 blocks", M::CdRw);
  d.atip = MakeAtip({97, 34, 24}, {79, 59, 74}, 1);
  d.atip->writePower = 4;
  d.atip->referenceSpeed = 2;
  // A1: lowest CLV speed code 2 (4x), highest 4 (10x) of a high speed CD-RW.
  d.atip->a1 = std::array<uint8_t, 3>{0x28, 0x2C, 0x06};
  d.sessions = {OneTrack(0, 250000)};
  d.ratedSpeed = 10;
  d.levels = {4.0, 0, 0, 0};
  return {d.name, d.description, d};
}

DiscProfile CdMultisession() {
  Disc d = Base("cd-multisession",
                "closed CD-R with two XA sessions: lead-out of the first at 20000, the second "
                "from 31500; CMC Magnetics (phthalocyanine)",
                M::CdR);
  d.atip = MakeAtip({97, 26, 66}, {79, 59, 71});
  d.cdDiscType = 0x20;
  // The first session covers blocks 0 to 19999 and the second starts at 31500, so 11500 blocks lie
  // between them. The second ends at 31500 + 18000 = 49500.
  d.sessions = {OneTrack(0, 20000, TrackMode::Mode2Form1),
                OneTrack(31500, 18000, TrackMode::Mode2Form1)};
  d.ratedSpeed = 48;
  d.levels = {2.5, 0, 0, 0};
  return {d.name, d.description, d};
}

DiscProfile DvdRom() {
  Disc d =
      Base("dvd-rom", "pressed single-layer DVD-ROM, CSS, region 2, 2100000 blocks", M::DvdRom);
  d.physical = Physical(0, 1, 2, kEmbossed);
  d.sessions = {OneTrack(0, 2100000)};
  d.copyProtection = 1;
  d.regionMask = 0xFD;
  d.levels = {0, 0, 6, 0.1};
  return {d.name, d.description, d};
}

DiscProfile DvdMinusR() {
  Disc d = Base("dvd-r", "recorded and closed DVD-R, MCC 03RG20, 1856000 of 2298496 blocks",
                M::DvdMinusR);
  d.physical = Physical(2, 5, 15, kRecordable);
  // Capacity is the whole disc and the track only its recorded part: 2298496 − 1856000 = 442496
  // blocks remain.
  d.capacity = kDvdMinusRCapacity;
  d.sessions = {OneTrack(0, 1856000)};
  d.mediaId = "MCC 03RG20";
  d.ratedSpeed = 16;
  d.levels = {0, 0, 14, 0.3};
  return {d.name, d.description, d};
}

DiscProfile DvdMinusRBlank() {
  Disc d = Base("dvd-r-blank", "blank DVD-R, TYG03 (Taiyo Yuden)", M::DvdMinusR);
  d.physical = Physical(2, 5, 15, kRecordable);
  d.capacity = kDvdMinusRCapacity;
  d.finalized = false;
  d.mediaId = "TYG03";
  d.ratedSpeed = 16;
  d.levels = {0, 0, 10, 0.2};
  return {d.name, d.description, d};
}

DiscProfile DvdMinusRw() {
  Disc d =
      Base("dvd-rw", "DVD-RW in restricted overwrite mode, formatted, MKM 01RW6X", M::DvdMinusRw);
  d.physical = Physical(3, 2, 2, kRewritable);
  d.restrictedOverwrite = true;
  d.formatted = true;
  d.capacity = 2297888;
  // The track spans the full capacity and gets a packet size of 16 in this local copy before the
  // session is stored.
  Session s = OneTrack(0, d.capacity);
  s.tracks[0].packetSize = 16;
  d.sessions = {s};
  d.mediaId = "MKM 01RW6X";
  d.ratedSpeed = 6;
  d.levels = {0, 0, 25, 0.6};
  return {d.name, d.description, d};
}

DiscProfile DvdPlusR() {
  Disc d =
      Base("dvd+r", "recorded and closed DVD+R, MCC 004, 2000000 of 2295104 blocks", M::DvdPlusR);
  d.physical = Physical(10, 1, 15, kRecordable);
  d.capacity = kDvdPlusCapacity;
  d.sessions = {OneTrack(0, 2000000)};
  // The media id and type are kept apart here. The drive media lists hold them as one 11-character
  // string: the id padded to 8 with spaces, followed by the 3-character type.
  d.mediaId = "MCC";
  d.mediaType = "004";
  d.ratedSpeed = 16;
  d.levels = {0, 0, 9, 0.2};
  return {d.name, d.description, d};
}

DiscProfile DvdPlusRBlank() {
  Disc d = Base("dvd+r-blank", "blank DVD+R, RICOHJPN R03", M::DvdPlusR);
  d.physical = Physical(10, 1, 15, kRecordable);
  d.capacity = kDvdPlusCapacity;
  d.finalized = false;
  d.mediaId = "RICOHJPN";
  d.mediaType = "R03";
  d.ratedSpeed = 16;
  d.levels = {0, 0, 11, 0.2};
  return {d.name, d.description, d};
}

DiscProfile DvdPlusRDl() {
  Disc d = Base("dvd+r-dl",
                "recorded and closed two-layer DVD+R, MKM 003, 4000000 blocks, layer 0 of "
                "2086912 blocks, opposite track path",
                M::DvdPlusRDl);
  d.physical = Physical(14, 1, 15, kRecordable, 1, 0);
  d.capacity = kDvdPlusDlCapacity;
  d.layers = 2;
  d.layer0Size = kDvdPlusDlCapacity / 2;
  // The 4000000 recorded blocks run past layer 0's 2086912, into the second layer.
  d.sessions = {OneTrack(0, 4000000)};
  d.mediaId = "MKM";
  d.mediaType = "003";
  d.ratedSpeed = 2.4;
  d.levels = {0, 0, 22, 0.5};
  return {d.name, d.description, d};
}

DiscProfile DvdPlusRw() {
  Disc d = Base("dvd+rw", "formatted DVD+RW, MKM A02", M::DvdPlusRw);
  d.physical = Physical(9, 2, 15, kRewritable);
  d.capacity = kDvdPlusCapacity;
  d.formatted = true;
  // Unlike the blank DVD+RW below, this one has a track covering the whole capacity and part
  // version 2 rather than 1.
  d.sessions = {OneTrack(0, kDvdPlusCapacity)};
  d.mediaId = "MKM";
  d.mediaType = "A02";
  d.ratedSpeed = 4;
  d.levels = {0, 0, 30, 0.7};
  return {d.name, d.description, d};
}

DiscProfile DvdPlusRwBlank() {
  Disc d = Base("dvd+rw-blank", "unformatted DVD+RW, RICOHJPN W11", M::DvdPlusRw);
  d.physical = Physical(9, 1, 15, kRewritable);
  d.capacity = kDvdPlusCapacity;
  d.finalized = false;
  d.mediaId = "RICOHJPN";
  d.mediaType = "W11";
  d.ratedSpeed = 4;
  d.levels = {0, 0, 28, 0.6};
  return {d.name, d.description, d};
}

DiscProfile DvdRam() {
  Disc d = Base("dvd-ram", "formatted 4.7 GB DVD-RAM", M::DvdRam);
  d.physical = Physical(1, 6, 2, kRewritable, 4, 2);
  // Only this profile sets a data start; the others keep the PhysicalFormat default.
  d.physical.dataStart = 0x31000;
  d.capacity = 2236704;
  d.formatted = true;
  d.sessions = {OneTrack(0, d.capacity)};
  d.ratedSpeed = 5;
  d.levels = {0, 0, 4, 0.1};
  return {d.name, d.description, d};
}

}  // namespace

// Built once, on the first call, in this order. The 16 profiles live for the rest of the program,
// so pointers from FindDiscProfile stay valid.
const std::vector<DiscProfile>& BuiltinDiscTable() {
  static const std::vector<DiscProfile> table = {
      Empty(),          CdRom(),         CdR(),        CdRBlank(),       CdRw(),
      CdMultisession(), DvdRom(),        DvdMinusR(),  DvdMinusRBlank(), DvdMinusRw(),
      DvdPlusR(),       DvdPlusRBlank(), DvdPlusRDl(), DvdPlusRw(),      DvdPlusRwBlank(),
      DvdRam()};
  return table;
}

// A linear search by exact, case-sensitive name; the first match wins, and an unknown name gives
// nullptr.
const DiscProfile* FindDiscProfile(std::string_view name) {
  for (const DiscProfile& p : BuiltinDiscTable()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string DiscProfileNames() {
  std::string names;
  // Joins the names in table order with ", ", starting "empty, cd-rom, cd-r".
  for (const DiscProfile& p : BuiltinDiscTable()) names += (names.empty() ? "" : ", ") + p.name;
  return names;
}

}  // namespace dorvex::vdrive
