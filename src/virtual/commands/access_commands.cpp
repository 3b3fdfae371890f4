// Reading, seeking and speeds: READ(10), READ CD, SEEK(10), SET CD SPEED, SET STREAMING and
// GET PERFORMANCE. Their time is the pick-up's: a seek when the block is not under it, then
// the transfer at the speed the disc turns at there.
#include <algorithm>
#include <array>

#include "virtual/cd_sector.h"
#include "virtual/commands/handlers.h"
#include "virtual/measure/defects.h"
#include "virtual/performance.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr uint32_t kBlockBytes = 2048;
// What a drive spends retrying a block it cannot read before it gives up.
constexpr double kRetrySeconds = 1.5;

// Why a block cannot be read, or GOOD with its track.
Sense CheckBlock(Command& c, const Disc& disc, uint32_t lba, const Track*& track) {
  track = nullptr;
  switch (disc.Locate(lba, &track)) {
    case Disc::Area::Recorded:
      return sense::kGood;
    case Disc::Area::Beyond:
      return sense::kLbaOutOfRange;
    case Disc::Area::Gap:
      c.extraSeconds += kRetrySeconds;
      return sense::kUnrecoveredRead;
    case Disc::Area::Blank:
      if (IsCd(disc.media)) return sense::kIllegalModeForTrack;
      c.extraSeconds += kRetrySeconds;
      return sense::kUnrecoveredRead;
  }
  return sense::kLbaOutOfRange;
}

// A recorded block inside an `unreadable` defect: the drive retries it, then gives up with
// the medium error, as at a real bad spot.
bool BadSpot(Command& c, const Disc& disc, uint32_t lba) {
  if (DefectIn(disc, DefectKind::Unreadable, lba, lba + 1) == nullptr) return false;
  c.extraSeconds += kRetrySeconds;
  return true;
}

// The C2 error field of a block nothing could be corrected in: every pointer bit set (and
// the block error byte, when asked for, before them).
void MarkC2(std::span<uint8_t> field) {
  std::fill(field.begin(), field.end(), 0xFF);
  if (field.size() == 296) field[1] = 0;  // the pad byte after the block error byte
}

// Moves the pick-up to `lba` and reads `blocks` there.
void ChargeRead(Command& c, const Disc& disc, uint32_t lba, uint32_t blocks) {
  DriveCore& d = c.drive;
  c.extraSeconds += SeekSeconds(d.Model(), disc, d.State().head, lba);
  if (blocks) {
    c.extraSeconds += ReadSeconds(d.Model(), disc, d.State().readSpeedRequest, lba, blocks);
  }
  d.State().head = lba + blocks;
}

uint16_t TrackNumberOf(const Disc& disc, uint32_t lba) {
  const auto info = disc.TrackContaining(lba);
  return info ? info->number : 0;
}

}  // namespace

// READ(10) (28h): byte 1 bit 3 FUA; bytes 2-5 LBA; bytes 7-8 blocks. 2048-byte blocks of
// Mode 1 and Mode 2 form 1 tracks; the blocks before a failing one are transferred.
Sense Read10(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const uint32_t lba = c.Be32(2);
  const uint32_t blocks = c.Be16(7);
  const std::span<uint8_t> in = c.InBuffer();
  const uint64_t seed = c.drive.Seed();
  Sense result = sense::kGood;
  uint32_t done = 0;
  for (; done < blocks; ++done) {
    const uint32_t at = lba + done;
    const Track* track = nullptr;
    result = CheckBlock(c, disc, at, track);
    if (result != sense::kGood) break;
    if (track->mode != TrackMode::Mode1 && track->mode != TrackMode::Mode2Form1) {
      result = sense::kIllegalModeForTrack;
      break;
    }
    if (BadSpot(c, disc, at)) {
      result = sense::kUnrecoveredRead;
      break;
    }
    const size_t offset = static_cast<size_t>(done) * kBlockBytes;
    if (offset + kBlockBytes <= in.size()) {
      FillBlockData(disc, seed, at, in.subspan(offset, kBlockBytes));
    } else if (offset < in.size()) {
      // A buffer that ends inside the block gets its first part.
      std::array<uint8_t, kBlockBytes> block;
      FillBlockData(disc, seed, at, block);
      std::copy_n(block.begin(), in.size() - offset, in.begin() + offset);
    }
  }
  ChargeRead(c, disc, lba, done);
  c.transferred = static_cast<uint32_t>(std::min<size_t>(size_t{done} * kBlockBytes, in.size()));
  return result;
}

// READ CD (BEh): byte 1 bits 4-2 expected sector type (0 any, 1 CD-DA, 2 Mode 1, 3 Mode 2,
// 4 form 1, 5 form 2); bytes 2-5 LBA; bytes 6-8 blocks; byte 9 sync 80h, header codes 60h,
// user data 10h, EDC/ECC 08h, error field 06h (1 C2 pointers, 2 with block error byte);
// byte 10 bits 2-0 sub-channel (1 raw P-W, 2 formatted Q, 4 R-W).
Sense ReadCd(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  if (IsDvd(disc.media)) return sense::kIllegalModeForTrack;
  const uint8_t expected = (c.Byte(1) >> 2) & 0x07;
  const uint32_t lba = c.Be32(2);
  const uint32_t blocks = c.Be24(6);
  const uint8_t selection = c.Byte(9) & 0xF8;
  const uint8_t errorField = (c.Byte(9) >> 1) & 0x03;
  const uint8_t subChannel = c.Byte(10) & 0x07;
  if (expected > 5 || errorField == 3 ||
      !(subChannel == 0 || subChannel == 1 || subChannel == 2 || subChannel == 4)) {
    return sense::kInvalidField;
  }
  const size_t errorBytes = errorField == 1 ? 294 : errorField == 2 ? 296 : 0;
  const size_t subBytes = subChannel == 2 ? 16 : subChannel ? 96 : 0;
  const std::span<uint8_t> in = c.InBuffer();
  const uint64_t seed = c.drive.Seed();
  Sense result = sense::kGood;
  size_t offset = 0;
  uint32_t done = 0;
  for (; done < blocks; ++done) {
    const uint32_t at = lba + done;
    const Track* track = nullptr;
    result = CheckBlock(c, disc, at, track);
    if (result != sense::kGood) break;
    static constexpr TrackMode kExpected[] = {TrackMode::Audio,      TrackMode::Audio,
                                              TrackMode::Mode1,      TrackMode::Mode2,
                                              TrackMode::Mode2Form1, TrackMode::Mode2Form2};
    if (expected != 0 && track->mode != kExpected[expected]) {
      result = sense::kIllegalModeForTrack;
      break;
    }
    const int main = SelectedBytes(track->mode, selection);
    if (main < 0) {
      result = sense::kInvalidField;
      break;
    }
    const size_t size = static_cast<size_t>(main) + errorBytes + subBytes;
    // A bad spot ends the command; asked for C2 information, the host gets the block with
    // its pointers set first.
    const bool bad = BadSpot(c, disc, at);
    if (bad) result = sense::kUnrecoveredRead;
    if (bad && errorBytes == 0) break;
    if (offset >= in.size()) {
      if (bad) break;
      continue;  // past the buffer: read, but nowhere to put it
    }
    std::array<uint8_t, kRawSectorBytes + 296 + 96> block{};  // C2 pointers zero: no errors
    BuildSelected(seed, at, track->mode, selection, std::span(block).first(size), &disc.written);
    if (bad) MarkC2(std::span(block).subspan(static_cast<size_t>(main), errorBytes));
    const std::span<uint8_t> sub = std::span(block).subspan(size - subBytes, subBytes);
    const uint16_t number = TrackNumberOf(disc, at);
    if (subChannel == 2) BuildFormattedQ(*track, number, at, sub);
    if (subChannel == 1) BuildRawSubchannel(*track, number, at, sub);
    const size_t n = std::min(size, in.size() - offset);
    std::copy_n(block.begin(), n, in.begin() + offset);
    offset += n;
    if (bad) {
      ++done;
      break;
    }
  }
  ChargeRead(c, disc, lba, done);
  c.transferred = static_cast<uint32_t>(offset);
  return result;
}

// SEEK(10) (2Bh): bytes 2-5 LBA.
Sense Seek10(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const uint32_t lba = c.Be32(2);
  if (lba >= disc.Capacity()) return sense::kLbaOutOfRange;
  ChargeRead(c, disc, lba, 0);
  return sense::kGood;
}

// SET CD SPEED (BBh): byte 1 bits 1-0 rotation control (0 CLV, 1 CAV); bytes 2-3 read speed,
// bytes 4-5 write speed, kB/s (FFFFh: the fastest). The drive uses the fastest speed it has
// at or below the request.
Sense SetCdSpeed(Command& c) {
  const uint8_t rotation = c.Byte(1) & 0x03;
  if (rotation > 1) return sense::kInvalidField;
  DriveState& s = c.drive.State();
  s.rotationControl = rotation;
  s.readSpeedRequest = c.Be16(2);
  s.writeSpeedRequest = c.Be16(4);
  return sense::kGood;
}

// SET STREAMING (B6h): byte 8 type (0 performance); bytes 9-10 parameter list length. The
// 28-byte descriptor: byte 0 bit 2 RDD (restore defaults); bytes 12-15 read size (kB), 16-19
// read time (ms), 20-23 write size, 24-27 write time.
Sense SetStreaming(Command& c) {
  if (c.Byte(8) != 0) return sense::kInvalidField;
  const std::span<const uint8_t> p = c.Parameters(c.Be16(9));
  if (p.size() < 28) return sense::kParameterListLength;
  const auto be32 = [&](size_t i) {
    return uint32_t{p[i]} << 24 | uint32_t{p[i + 1]} << 16 | uint32_t{p[i + 2]} << 8 | p[i + 3];
  };
  DriveState& s = c.drive.State();
  if (p[0] & 0x04) {
    s.readSpeedRequest = s.writeSpeedRequest = 0xFFFF;
    return sense::kGood;
  }
  const uint32_t readTime = be32(16), writeTime = be32(24);
  if (readTime == 0 || writeTime == 0) return sense::kInvalidParameter;
  const auto speed = [](uint32_t size, uint32_t ms) {
    return static_cast<uint16_t>(std::min<uint64_t>(uint64_t{size} * 1000 / ms, 0xFFFF));
  };
  s.readSpeedRequest = speed(be32(12), readTime);
  s.writeSpeedRequest = speed(be32(20), writeTime);
  s.rotationControl = (p[0] >> 3) & 0x03;
  return sense::kGood;
}

// GET PERFORMANCE (ACh): byte 1 bits 4-0 data type (type 00h: bit 2 write, bits 1-0 except);
// bytes 2-5 starting LBA; bytes 8-9 maximum descriptors; byte 10 type (00h performance, 03h
// write speed). An 8-byte header, then 16-byte descriptors.
Sense GetPerformance(Command& c) {
  const DriveCore& d = c.drive;
  if (!d.Model().getPerformance) return sense::kInvalidOpcode;
  const uint8_t type = c.Byte(10);
  const uint16_t most = c.Be16(8);
  const uint32_t allocation = static_cast<uint32_t>(8 + 16 * size_t{most});
  const Disc* disc = d.ReadableDisc();
  Answer a = c.NewAnswer(8);
  // Every descriptor goes into the answer and its data length; the allocation (from the
  // maximum number of descriptors) only cuts what is sent, so a host that asks for the
  // header alone learns how many there are.
  if (type == 0x03) {
    if (disc) {
      const bool dvd = IsDvd(disc->media);
      const uint32_t end = std::max(disc->Capacity(), 1u) - 1;
      const uint16_t read = ToKBps(MaxReadX(d.Model(), disc), dvd);
      std::vector<double> writes;
      if (d.Model().Writes(disc->media)) writes = WriteSpeedsX(d.Model(), disc);
      if (writes.empty()) writes.push_back(0);
      for (double x : writes) {
        const size_t at = a.Size();
        a.U8(at, (IsCavSpeed(x, dvd) ? 0x08 : 0) | 0x02);  // WRC, exact
        a.U32(at + 4, end);
        a.U32(at + 8, read);
        a.U32(at + 12, ToKBps(x, dvd));
      }
    }
  } else if (type == 0x00) {
    if (!disc) return d.MediumStatus();
    const bool write = c.Byte(1) & 0x04;
    if ((c.Byte(1) & 0x03) != 0) return sense::kInvalidField;  // only the nominal figures
    a.U8(4, write ? 0x02 : 0);
    const bool dvd = IsDvd(disc->media);
    const uint32_t end = std::max(write ? disc->Capacity() : disc->RecordedEnd(), 1u);
    // One descriptor per layer: the speed at its first and at its last block.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    if (disc->layers > 1 && end > disc->layer0Size) {
      spans = {{0, disc->layer0Size - 1}, {disc->layer0Size, end - 1}};
    } else {
      spans = {{0, end - 1}};
    }
    const std::vector<double> writes = WriteSpeedsX(d.Model(), disc);
    for (const auto& [first, last] : spans) {
      const auto speedAt = [&](uint32_t lba) -> uint32_t {
        if (!write) return ToKBps(ReadXAt(d.Model(), *disc, d.State().readSpeedRequest, lba), dvd);
        if (!d.Model().Writes(disc->media) || writes.empty()) return 0;
        return ToKBps(WriteXAt(d.Model(), *disc, d.State().writeSpeedRequest, lba), dvd);
      };
      const size_t at = a.Size();
      a.U32(at, first);
      a.U32(at + 4, speedAt(first));
      a.U32(at + 8, last);
      a.U32(at + 12, speedAt(last));
    }
  } else {
    return sense::kInvalidField;
  }
  a.U32(0, static_cast<uint32_t>(a.Size() - 4));
  return c.Send(a, allocation);
}

}  // namespace dorvex::vdrive::handlers
