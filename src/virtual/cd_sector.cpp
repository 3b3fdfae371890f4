/*
 * Builds the bytes a read of a CD block returns: a raw 2352-byte sector is assembled (sync, BCD
 * header, sub-header, user data, EDC) and then cut to the fields a READ CD selection asks for.
 * SelectedRange turns a selection into one contiguous byte range using each mode's Layout, and
 * BuildSelected copies that range out of BuildRaw's sector. User data comes from the disc's
 * written blocks when available, otherwise from FillUserData's seeded pattern, so the same seed
 * and LBA always give the same bytes. Sub-channel Q is built separately from the track and LBA,
 * with its CRC, in formatted or raw form.
 */
#include "virtual/cd_sector.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "virtual/msf.h"

namespace dorvex::vdrive {

namespace {

// Byte ranges of a raw 2352-byte sector.
struct Layout {
  // Offsets into the raw sector; audio uses all zeros except the end offsets, so the whole 2352
  // bytes are user data.
  size_t subheaderBegin, userBegin, userEnd, edcEnd;  // edcEnd == userEnd: no EDC/ECC field
};

// Mode 1 user data is 16..2064 (2048 bytes). Form 1 is 24..2072, because of the 8-byte sub-header.
// Formless Mode 2 and form 2 run their user range to the sector end, so edcEnd equals userEnd.
Layout LayoutOf(TrackMode mode) {
  switch (mode) {
    case TrackMode::Mode1:
      return {16, 16, 2064, 2352};
    case TrackMode::Mode2:
      return {16, 16, 2352, 2352};
    case TrackMode::Mode2Form1:
      return {16, 24, 2072, 2352};
    case TrackMode::Mode2Form2:
      return {16, 24, 2352, 2352};
    case TrackMode::Audio:
      break;
  }
  return {0, 0, 2352, 2352};
}

// Advances `state` by a fixed step and scrambles it, so each call yields a new 64-bit value from a
// 64-bit state with no table.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// EDC: CRC-32 with the polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bit-reversed.
uint32_t Edc(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i;
      for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1) ? 0xD8018001u : 0);
      t[i] = r;
    }
    return t;
  }();
  // Starts from zero with no final inversion, and the table is reflected, so bytes are consumed
  // low bit first.
  uint32_t crc = 0;
  for (uint8_t b : bytes) crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF];
  return crc;
}

void PutLittle32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The raw sector: sync, header, sub-header, user data, EDC. The ECC bytes stay zero.
void BuildRaw(uint64_t seed, uint32_t lba, TrackMode mode, std::array<uint8_t, kRawSectorBytes>& s,
              const WrittenData* written) {
  // Zeroing first leaves byte 0 and byte 11 of the sync zero and every byte past the EDC zero.
  s.fill(0);
  const Layout l = LayoutOf(mode);
  if (mode == TrackMode::Audio) {
    FillUserData(seed, lba, s);
    return;
  }
  std::fill(s.begin() + 1, s.begin() + 11, uint8_t{0xFF});
  const Msf t = LbaToMsf(lba);
  s[12] = ToBcd(t.minute);
  s[13] = ToBcd(t.second);
  s[14] = ToBcd(t.frame);
  s[15] = mode == TrackMode::Mode1 ? 1 : 2;
  if (mode == TrackMode::Mode2Form1 || mode == TrackMode::Mode2Form2) {
    const uint8_t submode = mode == TrackMode::Mode2Form1 ? 0x08 : 0x20;
    s[18] = s[22] = submode;
  }
  // Form 2 carries 2324 user bytes, not the 2328 its Layout range spans, leaving 2348..2352 for
  // its EDC.
  const size_t user = mode == TrackMode::Mode2Form2 ? 2324 : l.userEnd - l.userBegin;
  const std::span<uint8_t> data = std::span<uint8_t>(s).subspan(l.userBegin, user);
  // Written data replaces only 2048-byte user areas (Mode 1 and form 1). A form 2 or formless Mode
  // 2 block always gets generated data.
  if (!(written && user == kWrittenBlockBytes && written->Read(lba, data))) {
    FillUserData(seed, lba, data);
  }
  // Mode 1's EDC covers sync, header and user data (bytes 0..2063). Both Mode 2 forms start it at
  // the sub-header, byte 16. Formless Mode 2 gets none.
  if (mode == TrackMode::Mode1) {
    PutLittle32(&s[2064], Edc(std::span<const uint8_t>(s).first(2064)));
  } else if (mode == TrackMode::Mode2Form1) {
    PutLittle32(&s[2072], Edc(std::span<const uint8_t>(s).subspan(16, 2056)));
  } else if (mode == TrackMode::Mode2Form2) {
    PutLittle32(&s[2348], Edc(std::span<const uint8_t>(s).subspan(16, 2332)));
  }
}

// The selected byte range [begin, end) of the raw sector; false when not contiguous/valid.
bool SelectedRange(TrackMode mode, uint8_t selection, size_t& begin, size_t& end) {
  if (mode == TrackMode::Audio) {
    begin = 0;
    // Audio has no fields: any selected bit gives the whole 2352 bytes, and none gives zero.
    end = (selection & 0xF8) ? kRawSectorBytes : 0;
    return true;
  }
  static constexpr uint8_t kValid[] = {0x00, 0x10, 0x18, 0x20, 0x30, 0x38, 0x40, 0x50, 0x58,
                                       0x60, 0x70, 0x78, 0xA0, 0xB0, 0xB8, 0xE0, 0xF0, 0xF8};
  const uint8_t s = selection & 0xF8;
  if (std::find(std::begin(kValid), std::end(kValid), s) == std::end(kValid)) return false;
  const bool forms = mode == TrackMode::Mode2Form1 || mode == TrackMode::Mode2Form2;
  // A form 1/2 block cannot skip its sub-header between header and user data.
  if (forms && (s == 0x30 || s == 0x38 || s == 0xB0 || s == 0xB8)) return false;
  const Layout l = LayoutOf(mode);
  const bool sync = s & 0x80, header = s & 0x20, subheader = s & 0x40, user = s & 0x10,
             edc = s & 0x08;
  // The range starts at the first selected field and ends after the last. For example, Mode 1 with
  // 0x78 gives begin 12 (header) and end 2352 (EDC), which is 2340 bytes; 0x10 alone gives
  // 16..2064 on Mode 1 and 24..2072 on form 1, 2048 bytes either way.
  begin = sync ? 0 : header ? 12 : subheader ? l.subheaderBegin : user ? l.userBegin : l.userEnd;
  end = edc         ? l.edcEnd
        : user      ? l.userEnd
        : subheader ? l.userBegin
        : header    ? 16
        : sync      ? 12
                    : begin;
  // Guards the length so end - begin in SelectedBytes can never wrap below zero.
  if (begin > end) end = begin;
  return true;
}

uint16_t QCrc(const uint8_t* q) {
  uint16_t crc = 0;
  for (int i = 0; i < 10; ++i) {
    // CRC-16 over the first ten Q bytes, high bit first, with the register starting at zero. The
    // inverted result is stored big-endian in bytes 10-11.
    crc ^= static_cast<uint16_t>(q[i] << 8);
    for (int k = 0; k < 8; ++k) {
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return static_cast<uint16_t>(~crc);
}

// The 12 bytes of sub-channel Q (mode 1: position), CRC included.
std::array<uint8_t, 12> QChannel(const Track& track, uint16_t number, uint32_t lba) {
  std::array<uint8_t, 12> q{};
  // Relative time counts from the track's start. The absolute time comes from the LBA through
  // LbaToMsf, and byte 6 stays zero.
  const Msf rel = FramesToMsf(static_cast<int64_t>(lba) - track.start);
  const Msf abs = LbaToMsf(lba);
  // Control goes in the high nibble and ADR 1 (position) in the low nibble. Byte 2 always reports
  // index 1.
  q[0] = static_cast<uint8_t>((track.control & 0x0F) << 4 | 0x01);
  q[1] = ToBcd(static_cast<uint8_t>(number));
  q[2] = 0x01;
  q[3] = ToBcd(rel.minute);
  q[4] = ToBcd(rel.second);
  q[5] = ToBcd(rel.frame);
  q[7] = ToBcd(abs.minute);
  q[8] = ToBcd(abs.second);
  q[9] = ToBcd(abs.frame);
  const uint16_t crc = QCrc(q.data());
  q[10] = static_cast<uint8_t>(crc >> 8);
  q[11] = static_cast<uint8_t>(crc);
  return q;
}

}  // namespace

void FillUserData(uint64_t seed, uint32_t lba, std::span<uint8_t> out) {
  // Recorded data only has to read the same every time and differ from block to block: one
  // pseudo-random template per disc, with the block's address stamped in front and mixed into
  // the next eight bytes, keeps reading a whole disc cheap.
  static thread_local uint64_t templateSeed = 0;
  static thread_local bool haveTemplate = false;
  static thread_local std::array<uint8_t, 4096> pattern;
  // The 4096-byte pattern is rebuilt only when the seed differs from this thread's last one.
  // Reading many blocks of one disc then only tiles the pattern and stamps each block.
  if (!haveTemplate || templateSeed != seed) {
    uint64_t state = seed * 0x100000001B3ull;
    for (size_t i = 0; i < pattern.size(); i += 8) {
      const uint64_t r = SplitMix(state);
      std::memcpy(pattern.data() + i, &r, 8);
    }
    templateSeed = seed;
    haveTemplate = true;
  }
  // Tiles the pattern across `out`; the last copy is cut short when the size is not a multiple of
  // 4096.
  for (size_t i = 0; i < out.size(); i += pattern.size()) {
    std::memcpy(out.data() + i, pattern.data(), std::min(pattern.size(), out.size() - i));
  }
  uint64_t state = seed ^ (static_cast<uint64_t>(lba) * 0x9E3779B97F4A7C15ull);
  const uint64_t mix = SplitMix(state);
  // Bytes 4-11 come from one mix of the seed and the LBA. For LBA 0x12345 the first four bytes are
  // 00 01 23 45. Spans shorter than 12 bytes get only their prefix.
  for (size_t i = 0; i < 12 && i < out.size(); ++i) {
    out[i] = i < 4 ? static_cast<uint8_t>(lba >> (24 - 8 * i))
                   : static_cast<uint8_t>(mix >> (8 * (i - 4)));
  }
}

void FillBlockData(const Disc& disc, uint64_t seed, uint32_t lba, std::span<uint8_t> out) {
  if (!disc.written.Read(lba, out)) FillUserData(seed, lba, out);
}

int SelectedBytes(TrackMode mode, uint8_t selection) {
  size_t begin = 0, end = 0;
  if (!SelectedRange(mode, selection, begin, end)) return -1;
  return static_cast<int>(end - begin);
}

void BuildSelected(uint64_t seed, uint32_t lba, TrackMode mode, uint8_t selection,
                   std::span<uint8_t> out, const WrittenData* written) {
  size_t begin = 0, end = 0;
  // An invalid selection, or one that selects nothing, leaves `out` untouched. A short `out`
  // receives only as many bytes as it holds.
  if (!SelectedRange(mode, selection, begin, end) || end == begin) return;
  std::array<uint8_t, kRawSectorBytes> raw;
  BuildRaw(seed, lba, mode, raw, written);
  std::memcpy(out.data(), raw.data() + begin, std::min(end - begin, out.size()));
}

void BuildFormattedQ(const Track& track, uint16_t trackNumber, uint32_t lba,
                     std::span<uint8_t> out) {
  const auto q = QChannel(track, trackNumber, lba);
  std::fill(out.begin(), out.end(), uint8_t{0});
  std::memcpy(out.data(), q.data(), std::min<size_t>(q.size(), out.size()));
}

void BuildRawSubchannel(const Track& track, uint16_t trackNumber, uint32_t lba,
                        std::span<uint8_t> out) {
  const auto q = QChannel(track, trackNumber, lba);
  // Spreads the 96 bits of the 12 Q bytes one per byte, high bit first: bit i of Q sets bit 6 of
  // out[i].
  for (size_t i = 0; i < out.size() && i < 96; ++i) {
    const bool bit = q[i / 8] & (0x80 >> (i % 8));
    out[i] = bit ? 0x40 : 0x00;  // Q in bit 6; P and R-W clear
  }
}

}  // namespace dorvex::vdrive
