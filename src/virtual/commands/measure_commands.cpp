// The measuring commands of the vendor family: the counting mode of DFh (C1/C2 while playing a
// CD, ATIP/ADIP errors while following the groove of a recordable disc, also while it is
// written) and the status read F3h 0Eh of the error scans. Answers come from the pick-up's
// playback (measure/playback.h) and the error and groove models; each names the position it
// covers.
#include <algorithm>
#include <cmath>
#include <optional>

#include "virtual/commands/measure_handlers.h"
#include "virtual/measure/defects.h"
#include "virtual/measure/error_model.h"
#include "virtual/measure/groove_model.h"
#include "virtual/measure/playback.h"
#include "virtual/msf.h"
#include "virtual/performance.h"
#include "virtual/write_model.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr uint32_t kDiagLength = 128;
constexpr uint32_t kStatusLength = 8;
constexpr uint8_t kReadCounts = 5;
constexpr uint8_t kReadPosition = 9;
constexpr uint8_t kStatusVariant = 0x10;
constexpr uint32_t kCdSecond = 75;
constexpr uint32_t kEccBlock = 16;
// The time a status read spends on a spot it cannot read before it reports it.
constexpr double kStatusRetrySeconds = 0.05;
// The ATIP decoder needs a moment after counting starts before its time codes are valid.
constexpr double kAtipLockSeconds = 0.04;
// The ATIP counter covers the last second of groove; the ADIP counter up to this many blocks.
constexpr uint32_t kCdGrooveWindow = 75;
constexpr uint32_t kDvdGrooveWindow = 4096;

MeasureState& Measure(Command& c) {
  return c.drive.State().measure;
}

bool CountingGroove(const MeasureState& m) {
  return m.counting && m.mode == MeasureMode::Groove;
}

// The disc is there and turning.
Sense Ready(Command& c) {
  const Sense status = c.drive.MediumStatus();
  if (status != sense::kGood) return status;
  c.extraSeconds += c.drive.SpinForAccess();
  return sense::kGood;
}

// Groove counting needs a disc with a pre-groove and a drive that records such discs.
Sense GrooveSupport(Command& c) {
  const Sense status = Ready(c);
  if (status != sense::kGood) return status;
  const Disc& disc = *c.drive.ReadableDisc();
  if (!HasGroove(disc)) return sense::kIncompatibleFormat;
  if (!c.drive.Model().Writes(disc.media)) return sense::kInvalidField;
  return sense::kGood;
}

// What playing recorded data at blocks [from, to) runs into.
Sense PlayableAt(const Disc& disc, uint32_t from, uint32_t to) {
  if (DefectIn(disc, DefectKind::Unreadable, from, to)) return sense::kUnrecoveredRead;
  if (DefectIn(disc, DefectKind::Servo, from, to)) return sense::kTrackFollowingError;
  if (disc.Locate(from) == Disc::Area::Blank) return sense::kUnrecoveredRead;
  return sense::kGood;
}

// Where the laser is while the disc is written; before a recording starts, where it will
// start (the next writable address), or the pick-up's block.
uint32_t WritePosition(DriveCore& drive) {
  if (const std::optional<uint32_t> laser = WriteHead(drive)) return *laser;
  if (const Disc* disc = drive.ReadableDisc()) {
    if (const std::optional<uint32_t> next = disc->NextWritable()) return *next;
  }
  return drive.State().head;
}

bool BcdDigits(uint8_t v) {
  return (v >> 4) <= 9 && (v & 0x0F) <= 9;
}
uint8_t FromBcd(uint8_t v) {
  return static_cast<uint8_t>((v >> 4) * 10 + (v & 0x0F));
}

// The groove counters over [from, to): the last second of ATIP frames on CD, at most
// kDvdGrooveWindow blocks of ADIP units on DVD. Byte 5 errors, bytes 6-7 units, byte 12
// continuous errors.
Sense SendGrooveCounts(Command& c, uint32_t from, uint32_t to) {
  const Disc& disc = *c.drive.ReadableDisc();
  const uint32_t window = IsCd(disc.media) ? kCdGrooveWindow : kDvdGrooveWindow;
  from = std::min(from, to);
  if (to - from > window) from = to - window;
  const GrooveCounts counts = GrooveModel(disc, c.drive.Seed()).Count(from, to);
  Answer a = c.NewAnswer(kDiagLength);
  a.U8(5, std::min<uint32_t>(counts.errors, 0xFF));
  a.U16(6, std::min<uint32_t>(counts.units, 0xFFFF));
  a.U8(12, std::min<uint32_t>(counts.continuous, 0xFF));
  return c.Send(a, kDiagLength);
}

// DF 82 09: the pick-up's position. CD: bytes 0-2 BCD minute, second, frame (00:00:00 while
// the time codes are not decoded); DVD: bytes 0-2 the address. Playing recorded data, an
// unreadable or servo spot fails as a read would.
Sense ReadPosition(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const MeasureState& m = Measure(c);
  Playback playback(c);
  playback.CatchUp();
  const uint32_t at = playback.Block();
  const bool groove = CountingGroove(m);
  if (!groove) {
    const Sense status = PlayableAt(disc, at, at + 1);
    if (status != sense::kGood) return status;
  }
  Answer a = c.NewAnswer(kDiagLength);
  if (IsCd(disc.media)) {
    const bool locked =
        groove ? playback.PresentNanos() >= m.grooveLockNanos : playback.TimeCodesLocked();
    if (locked) {
      const Msf t = LbaToMsf(at);
      a.U8(0, ToBcd(t.minute));
      a.U8(1, ToBcd(t.second));
      a.U8(2, ToBcd(t.frame));
    }
  } else {
    a.U24(0, at);
  }
  return c.Send(a, kDiagLength);
}

// DF 82 05: the counters. Groove counting: the groove since the last DiagNextAtip (or seek);
// writing with groove counting armed: the groove written since; C1/C2 counting: bytes 0-1 C1
// and 2-3 C2 of the second being played (PI and PIF of the ECC block on DVD).
Sense ReadCounts(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  MeasureState& m = Measure(c);
  if (CountingGroove(m)) {
    Playback playback(c);
    playback.CatchUp();
    return SendGrooveCounts(c, m.armPosition, playback.Block());
  }
  if (!m.counting && m.grooveArmed) {
    return SendGrooveCounts(c, m.armPosition, WritePosition(c.drive));
  }
  if (!m.counting) return sense::kCommandSequenceError;
  Playback playback(c);
  playback.CatchUp();
  const uint32_t at = playback.Block();
  const Sense status = PlayableAt(disc, at, at + 1);
  if (status != sense::kGood) return status;
  const ErrorModel model(disc, c.drive.Seed());
  // The counts of the unit just played: the one holding the block before the pick-up.
  const uint32_t last = at > 0 ? at - 1 : 0;
  const CountPair counts =
      IsCd(disc.media) ? model.CdSecond(last / kCdSecond) : model.EccBlock(last / kEccBlock);
  Answer a = c.NewAnswer(kDiagLength);
  a.U16(0, counts.first);
  a.U16(2, counts.second);
  return c.Send(a, kDiagLength);
}

// Why a status read of blocks [from, to) fails, after the drive's retries; GOOD when it does
// not.
Sense StatusFailure(const Disc& disc, Playback& playback, uint32_t from, uint32_t to) {
  Sense failure;
  switch (disc.Locate(from)) {
    case Disc::Area::Recorded:
      failure = PlayableAt(disc, from, to);
      break;
    case Disc::Area::Beyond:
      return sense::kLbaOutOfRange;
    default:
      failure = sense::kUnrecoveredRead;
      break;
  }
  if (failure != sense::kGood) playback.Hold(kStatusRetrySeconds);
  return failure;
}

Sense CdStatus(Command& c, Playback& playback) {
  const Disc& disc = *c.drive.ReadableDisc();
  Answer a = c.NewAnswer(kStatusLength);
  if (!playback.TimeCodesLocked()) return c.Send(a, kStatusLength);
  const uint32_t at = playback.Block();
  const Sense failure = StatusFailure(disc, playback, at, at + 1);
  if (failure != sense::kGood) return failure;
  const Msf t = LbaToMsf(at);
  a.U8(1, t.minute);
  a.U8(2, t.second);
  a.U8(3, t.frame);
  // The second just played: the one holding the block before the pick-up.
  const CountPair counts =
      ErrorModel(disc, c.drive.Seed()).CdSecond((at > 0 ? at - 1 : 0) / kCdSecond);
  a.U16(4, counts.first);
  a.U16(6, counts.second);
  return c.Send(a, kStatusLength);
}

Sense DvdStatus(Command& c, Playback& playback) {
  const Disc& disc = *c.drive.ReadableDisc();
  // The block being played is reported once it is complete; right after a repositioning, the
  // first one that starts there. A jump on the way moves the pick-up to another block.
  double end = 0;
  bool reached = false;
  for (int tries = 0; tries < 8 && !reached; ++tries) {
    double from = std::floor(playback.Position() / kEccBlock) * kEccBlock;
    if (from < playback.RunStart()) from += kEccBlock;
    end = from + kEccBlock;
    if (end > playback.End()) return sense::kLbaOutOfRange;
    reached = playback.PlayTo(end);
  }
  if (!reached) return sense::kUnrecoveredRead;
  const uint32_t to = static_cast<uint32_t>(end);
  const uint32_t from = to - kEccBlock;
  const Sense failure = StatusFailure(disc, playback, from, to);
  if (failure != sense::kGood) return failure;
  const CountPair counts = ErrorModel(disc, c.drive.Seed()).EccBlock(from / kEccBlock);
  Answer a = c.NewAnswer(kStatusLength);
  a.U32(0, from);
  if (disc.layers > 1) a.U8(0, disc.LayerOf(from));
  a.U16(4, counts.first);
  a.U16(6, counts.second);
  return c.Send(a, kStatusLength);
}

}  // namespace

// DF 90 a b: prepares groove counting; a = AAh, b = 00h.
Sense DiagPrepare(Command& c) {
  if (c.Byte(2) != 0xAA || c.Byte(3) != 0x00) return sense::kInvalidField;
  return GrooveSupport(c);
}

// DF 07 m: what the counters count, 0 C1/C2 (PI/PIF), 1 ATIP/ADIP errors.
Sense DiagSetMode(Command& c) {
  const uint8_t mode = c.Byte(2);
  if (mode > 1) return sense::kInvalidField;
  if (mode == 1) {
    const Sense status = GrooveSupport(c);
    if (status != sense::kGood) return status;
  }
  Measure(c).mode = static_cast<MeasureMode>(mode);
  return sense::kGood;
}

// DF 01 s: s = 0 starts counting, s = 1 stops it and returns the drive to normal operation.
Sense DiagSession(Command& c) {
  const uint8_t session = c.Byte(2);
  if (session > 1) return sense::kInvalidField;
  MeasureState& m = Measure(c);
  if (session == 1) {
    m.counting = false;
    m.grooveArmed = false;
    m.mode = MeasureMode::ErrorRate;
    return sense::kGood;
  }
  const Sense status = m.mode == MeasureMode::Groove ? GrooveSupport(c) : Ready(c);
  if (status != sense::kGood) return status;
  m.counting = true;
  Playback playback(c);
  playback.CatchUp();
  if (m.mode == MeasureMode::Groove) {
    m.armPosition = playback.Block();
    m.grooveLockNanos = playback.PresentNanos() + static_cast<int64_t>(kAtipLockSeconds * 1e9);
  }
  return sense::kGood;
}

// DF A0 00 x y z: moves the pick-up. CD: x, y, z BCD minute, second, frame (times before
// 00:02:00 go to the first block); DVD: the 24-bit address.
Sense DiagSeek(Command& c) {
  const Sense status = Ready(c);
  if (status != sense::kGood) return status;
  const Disc& disc = *c.drive.ReadableDisc();
  int64_t lba = 0;
  if (IsCd(disc.media)) {
    const uint8_t m = c.Byte(3), s = c.Byte(4), f = c.Byte(5);
    if (!BcdDigits(m) || !BcdDigits(s) || !BcdDigits(f)) return sense::kInvalidField;
    const Msf time{FromBcd(m), FromBcd(s), FromBcd(f)};
    if (time.second >= 60 || time.frame >= kFramesPerSecond) return sense::kInvalidField;
    lba = std::max<int64_t>(MsfToLba(time), 0);
  } else {
    lba = c.Be24(3);
  }
  if (lba >= disc.Capacity()) return sense::kLbaOutOfRange;
  const uint32_t target = static_cast<uint32_t>(lba);
  Playback playback(c);
  playback.CatchUp();
  c.extraSeconds += SeekSeconds(c.drive.Model(), disc, playback.Block(), target);
  playback.Restart(target);
  MeasureState& ms = Measure(c);
  if (CountingGroove(ms)) ms.armPosition = target;
  return sense::kGood;
}

// DF 97 a b: keeps C1/C2 counting running.
Sense DiagNext(Command& c) {
  const MeasureState& m = Measure(c);
  if (!m.counting || m.mode != MeasureMode::ErrorRate) return sense::kCommandSequenceError;
  return Ready(c);
}

// DF 98 a: (re)starts the groove error counters at the groove under the pick-up, or where the
// laser writes when the disc is being written.
Sense DiagNextAtip(Command& c) {
  const Sense status = GrooveSupport(c);
  if (status != sense::kGood) return status;
  MeasureState& m = Measure(c);
  if (CountingGroove(m)) {
    Playback playback(c);
    playback.CatchUp();
    m.armPosition = playback.Block();
  } else {
    m.armPosition = WritePosition(c.drive);
  }
  m.grooveArmed = true;
  return sense::kGood;
}

// DF 82 k: k = 5 the counters, k = 9 the position; 128 bytes in.
Sense DiagRead(Command& c) {
  const uint8_t what = c.Byte(2);
  if (what != kReadCounts && what != kReadPosition) return sense::kInvalidField;
  const Sense status = Ready(c);
  if (status != sense::kGood) return status;
  return what == kReadCounts ? ReadCounts(c) : ReadPosition(c);
}

// F3 0E 00 00 00 00 00 00 10: the status read. CD: bytes 1-3 the binary minute, second, frame
// the pick-up is at (00:00:00 while the time codes are not decoded after a seek), bytes 4-5 C1
// and 6-7 C2 of the second just played; it answers at once, so a scan polls it many times a
// second. DVD: it returns once the drive has played the ECC block under the pick-up, bytes 0-3
// the block's address (byte 0 the layer on a two-layer disc), 4-5 PI, 6-7 PIF. A spot the drive
// cannot read fails with 03/11/00 or 03/09/00 after a moment of retries.
Sense ErrorReport(Command& c) {
  if (c.Byte(8) != kStatusVariant) return sense::kInvalidField;
  const Sense status = Ready(c);
  if (status != sense::kGood) return status;
  const Disc& disc = *c.drive.ReadableDisc();
  Playback playback(c);
  playback.CatchUp();
  return IsCd(disc.media) ? CdStatus(c, playback) : DvdStatus(c, playback);
}

}  // namespace dorvex::vdrive::handlers
