#include "virtual/write_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "virtual/burn_model.h"
#include "virtual/performance.h"

namespace dorvex::vdrive {

namespace {

// Power calibration before a recording starts (and on the second layer of a DVD+R DL).
constexpr double kCdCalibrationSeconds = 0.6;
constexpr double kDvdCalibrationSeconds = 1.0;
// Picking up a recording again after the buffer ran dry or was flushed.
constexpr double kLinkSeconds = 0.02;
// Closing a track: run-out and the recording management area.
constexpr double kCdCloseTrackSeconds = 1.0;
constexpr double kDvdCloseTrackSeconds = 1.5;
// A disc written anywhere has nothing to close but its background format.
constexpr double kRandomCloseSeconds = 0.3;
constexpr double kNothingToCloseSeconds = 0.05;
// Closing a session: a CD's lead-in and lead-out, a DVD's closure zone (at 4x at most).
constexpr uint32_t kCdLeadInBlocks = 4500;
constexpr uint32_t kCdFirstLeadOutBlocks = 6750;
constexpr uint32_t kCdLaterLeadOutBlocks = 2250;
constexpr double kCdSessionExtraSeconds = 1.5;
constexpr uint32_t kDvdClosureBlocks = 0x3000;
constexpr double kDvdClosureX = 4.0;
constexpr double kDvdSessionExtraSeconds = 4.0;
// Formats: lead-in and preparation, a DVD-RW quick format, a quick grow, and the rest of a
// restricted overwrite disc's no-op.
constexpr double kFormatLeadInSeconds = 3.0;
constexpr double kQuickFormatSeconds = 60.0;
constexpr double kQuickGrowSeconds = 6.0;
constexpr double kFormattedNoOpSeconds = 1.0;
constexpr uint32_t kRestrictedPacket = 16;
// The laser moves this many blocks at one speed.
constexpr uint32_t kLaserStep = 512;
constexpr int64_t kFarFuture = std::numeric_limits<int64_t>::max() / 4;

// Format types of FORMAT UNIT.
constexpr uint8_t kFullFormat = 0x00;
constexpr uint8_t kFullFormatRw = 0x10;
constexpr uint8_t kQuickGrow = 0x13;
constexpr uint8_t kQuickFormat = 0x15;
constexpr uint8_t kPlusRwFormat = 0x26;

double Seconds(int64_t nanos) {
  return static_cast<double>(nanos) / 1e9;
}

// The fields of the write parameters page (page byte k at index k) a write depends on.
struct PageFields {
  uint8_t writeType = 0;  // 0 packet/incremental, 1 track at once, 2 session at once, 3 raw
  bool testWrite = false;
  uint8_t multiSession = 0;  // 0: the session closes the disc
  bool fixedPacket = false;
  uint8_t trackMode = 4;  // Q control nibble
  uint8_t blockType = 8;
  uint8_t sessionFormat = 0;
  uint32_t packetSize = 0;
};

PageFields ReadPage(const std::array<uint8_t, kWriteParametersLength>& p) {
  PageFields f;
  f.writeType = p[2] & 0x0F;
  f.testWrite = p[2] & 0x10;
  f.multiSession = p[3] >> 6;
  f.fixedPacket = p[3] & 0x20;
  f.trackMode = p[3] & 0x0F;
  f.blockType = p[4] & 0x0F;
  f.sessionFormat = p[8];
  f.packetSize = uint32_t{p[10]} << 24 | uint32_t{p[11]} << 16 | uint32_t{p[12]} << 8 | p[13];
  return f;
}

// Bytes a CD block of the data block type takes in WRITE(10); 0 for the raw types, which
// need raw writing.
uint32_t CdBlockBytes(uint8_t blockType) {
  switch (blockType) {
    case 0:
      return 2352;
    case 8:
    case 10:
      return 2048;
    case 9:
      return 2336;
    case 11:
      return 2056;
    case 12:
      return 2324;
    case 13:
      return 2332;
    default:
      return 0;
  }
}

TrackMode CdTrackMode(uint8_t blockType) {
  switch (blockType) {
    case 0:
      return TrackMode::Audio;
    case 8:
      return TrackMode::Mode1;
    case 9:
      return TrackMode::Mode2;
    case 10:
    case 11:
      return TrackMode::Mode2Form1;
    default:
      return TrackMode::Mode2Form2;
  }
}

double WriteBlocksPerSecond(const DriveCore& d, const Disc& disc, uint32_t lba) {
  return WriteXAt(d.Model(), disc, d.State().writeSpeedRequest, lba) *
         BlocksPerX(IsDvd(disc.media));
}

// Runs the laser through the buffered blocks up to `until`: each step at the speed of its
// place, a layer jump and a calibration when it crosses onto layer 1. Returns the time it
// got to: the moment the buffer ran dry when that came first.
int64_t RunLaser(WriterState& w, const DriveCore& d, const Disc& disc, int64_t until) {
  int64_t t = std::max(w.laserTime, w.laserReadyAt);
  if (t >= until) return t;
  const bool layered = disc.layers > 1;
  const double layer0 = disc.layer0Size;
  double pos = w.laserPos;
  while (pos < w.bufferEnd && t < until) {
    const auto at = static_cast<uint32_t>(pos);
    double stepEnd = std::min<double>(w.bufferEnd, static_cast<double>(at) + kLaserStep);
    if (layered && pos < layer0 && stepEnd > layer0) stepEnd = layer0;
    const double rate = WriteBlocksPerSecond(d, disc, at);
    if (rate <= 0) break;
    const double need = (stepEnd - pos) / rate;
    if (need <= Seconds(until - t)) {
      const bool crossing = layered && pos < layer0 && stepEnd >= layer0 && w.bufferEnd > layer0;
      pos = stepEnd;
      t += Nanos(need);
      if (crossing) t += Nanos(d.Model().layerJumpMs / 1000.0 + kDvdCalibrationSeconds);
    } else {
      pos += Seconds(until - t) * rate;
      t = until;
    }
  }
  w.laserPos = pos;
  w.laserTime = t;
  return t;
}

// The laser at `now`; once the buffer is empty it waits there for more data.
void AdvanceLaser(WriterState& w, const DriveCore& d, const Disc& disc, int64_t now) {
  RunLaser(w, d, disc, now);
  if (w.laserPos >= w.bufferEnd) w.laserTime = std::max(w.laserTime, now);
}

double BufferedBlocks(const WriterState& w) {
  return std::max(0.0, w.bufferEnd - w.laserPos);
}

// Seconds from `now` until everything in the buffer is on the disc.
double DrainSeconds(const WriterState& w, const DriveCore& d, const Disc& disc, int64_t now) {
  if (!w.recording || BufferedBlocks(w) <= 0) return 0;
  WriterState copy = w;
  const int64_t emptied = RunLaser(copy, d, disc, kFarFuture);
  return std::max(0.0, Seconds(emptied - now)) + kLinkSeconds;
}

void EndRecording(WriterState& w) {
  w.recording = false;
  w.simulated = false;
}

// Charges `seconds` to the command, or leaves the drive busy for them.
void Spend(Command& c, bool immediate, WriterWork work, double seconds) {
  WriterState& w = c.drive.State().writer;
  if (immediate && seconds > 0) {
    w.work = work;
    w.workUntil = c.drive.Clock().NowNanos() + Nanos(seconds);
  } else {
    c.extraSeconds += seconds;
  }
}

// The user data of written blocks, kept with the disc: 2048-byte blocks (Mode 1, Mode 2
// form 1, DVD) as sent, form 1 blocks sent with their sub-header without it. Other block
// types keep no data.
void KeepData(Disc& disc, uint32_t lba, uint32_t blocks, std::span<const uint8_t> data,
              uint32_t blockBytes) {
  if (blockBytes == kWrittenBlockBytes) {
    disc.written.Store(lba, data, blocks);
  } else if (blockBytes == kWrittenBlockBytes + 8) {
    for (uint32_t i = 0; i < blocks; ++i) {
      disc.written.Store(lba + i, data.subspan(size_t{i} * blockBytes + 8, kWrittenBlockBytes), 1);
    }
  }
}

// What a real (not simulated) write leaves on the disc: the data, and a track that grows or
// starts (in a new session after a closed one).
void Record(DriveCore& d, Disc& disc, const PageFields& page, uint32_t lba, uint32_t blocks,
            std::span<const uint8_t> data, uint32_t blockBytes) {
  KeepData(disc, lba, blocks, data, blockBytes);
  if (disc.RandomWritable() && !disc.intermediate) return;
  if (disc.Writing()) {
    Track& t = disc.sessions.back().tracks.back();
    t.length = std::max(t.End(), lba + blocks) - t.start;
    return;
  }
  Track t;
  t.start = lba;
  t.length = blocks;
  t.open = true;
  t.control = page.trackMode & 0x0F;
  if (IsCd(disc.media)) {
    t.mode = CdTrackMode(page.blockType);
  } else {
    t.mode = TrackMode::Mode1;
    t.control |= 0x04;
  }
  if (page.writeType == 0 && page.fixedPacket) t.packetSize = page.packetSize;
  if (disc.restrictedOverwrite) t.packetSize = kRestrictedPacket;
  if (disc.sessions.empty()) {
    if (IsCd(disc.media)) disc.cdDiscType = page.sessionFormat;
    // The lead-in of a DVD+R takes the book type the drive is set to write.
    if (IsDvdPlusWriteOnce(disc.media)) {
      const uint8_t own = Traits(disc.media).physical.bookType;
      disc.physical.bookType = d.State().booktypeSetting == 1 ? 0 : own;
    }
  }
  if (disc.sessions.empty() || disc.sessions.back().closed) {
    disc.sessions.push_back(Session{{t}, false});
  } else {
    disc.sessions.back().tracks.push_back(t);
  }
}

// A restricted overwrite DVD-RW formatted over its whole capacity: one track in fixed packets.
void FormatRestricted(Disc& disc) {
  Track t;
  t.length = disc.Capacity();
  t.packetSize = kRestrictedPacket;
  disc.sessions = {Session{{t}, true}};
  disc.restrictedOverwrite = true;
  disc.formatted = true;
  disc.intermediate = false;
  disc.finalized = true;
}

// An intermediate restricted overwrite disc whose formatting is finished: what was not written
// reads as zeros.
void CompleteRestricted(Disc& disc) {
  const uint32_t written = disc.RecordedEnd();
  FormatRestricted(disc);
  disc.written.StoreZeros(written, disc.Capacity() - written);
}

void ApplyFormat(const DriveCore& d, Disc& disc, uint8_t type) {
  switch (type) {
    case kPlusRwFormat: {
      Track t;
      t.length = disc.Capacity();
      disc.sessions = {Session{{t}, true}};
      disc.formatted = true;
      disc.finalized = true;
      disc.written.Clear();
      disc.written.StoreZeros(0, disc.Capacity());
      disc.physical.bookType = d.State().booktypeSetting == 1 ? 0 : 9;
      return;
    }
    case kQuickFormat:
      disc.sessions.clear();
      disc.written.Clear();
      disc.restrictedOverwrite = true;
      disc.formatted = true;
      disc.intermediate = true;
      disc.finalized = false;
      return;
    case kQuickGrow:
      if (disc.intermediate) CompleteRestricted(disc);
      return;
    default:  // full formats of a DVD-RW
      disc.written.Clear();
      FormatRestricted(disc);
      disc.written.StoreZeros(0, disc.Capacity());
      return;
  }
}

// Seconds a session close takes besides the flush.
double SessionCloseSeconds(const DriveCore& d, const Disc& disc, uint32_t start, uint32_t end,
                           size_t sessionIndex) {
  const DriveModel& m = d.Model();
  const uint16_t request = d.State().writeSpeedRequest;
  if (IsCd(disc.media)) {
    const uint32_t leadOut = sessionIndex == 0 ? kCdFirstLeadOutBlocks : kCdLaterLeadOutBlocks;
    return WriteSeconds(m, disc, request, start, kCdLeadInBlocks) +
           WriteSeconds(m, disc, request, end, leadOut) + kCdSessionExtraSeconds;
  }
  const double x = std::min(WriteXAt(m, disc, request, end), kDvdClosureX);
  return kDvdClosureBlocks / (x * BlocksPerX(true)) + kDvdSessionExtraSeconds;
}

// The common start of the close commands: the laser brought to now, and the flush time.
double PrepareClose(Command& c, Disc& disc) {
  WriterState& w = c.drive.State().writer;
  const int64_t now = c.drive.Clock().NowNanos();
  AdvanceLaser(w, c.drive, disc, now);
  return DrainSeconds(w, c.drive, disc, now);
}

const WriterState::CueTrack& CueTrackAt(const WriterState& w, uint32_t lba) {
  size_t i = 0;
  while (i + 1 < w.cueTracks.size() && w.cueTracks[i + 1].start <= lba) ++i;
  return w.cueTracks[i];
}

// The pre-gap of a session at once (before block 0): taken from the host in order and
// written with the lead-in; nothing of it is kept.
Sense WritePregap(Command& c, int32_t lba, uint32_t blocks) {
  DriveCore& d = c.drive;
  WriterState& w = d.State().writer;
  const int32_t expected = w.recording ? static_cast<int32_t>(w.hostNext) : w.cueStart;
  if (lba != expected || lba + static_cast<int64_t>(blocks) > 0) {
    return sense::kInvalidWriteAddress;
  }
  const uint32_t bytes = CueBlockBytes(w.cuePregapForm);
  const std::span<const uint8_t> data = c.Parameters(blocks * bytes);
  if (data.size() < blocks * bytes) return sense::kParameterListLength;
  double seconds = blocks * bytes / (d.Model().interfaceMBps * 1e6);
  if (!w.recording) {
    const Disc& disc = *d.ReadableDisc();
    seconds += SeekSeconds(d.Model(), disc, d.State().head, 0) + kCdCalibrationSeconds;
    w.recording = true;
    w.simulated = ReadPage(d.State().writeParameters).testWrite;
  }
  seconds += blocks / (WriteBlocksPerSecond(d, *d.ReadableDisc(), 0));
  w.hostNext = static_cast<uint32_t>(lba + static_cast<int32_t>(blocks));
  // The laser is at block 0 when the pre-gap is done.
  w.laserPos = 0;
  w.bufferEnd = 0;
  w.laserTime = d.Clock().NowNanos() + Nanos(seconds);
  w.laserReadyAt = w.laserTime;
  c.extraSeconds += seconds;
  return sense::kGood;
}

// The flush after the last block of a session at once: the drive writes the lead-in and the
// lead-out by itself, and the tracks of the cue sheet are closed.
Sense EndSessionAtOnce(Command& c, bool immediate, Disc& disc) {
  DriveCore& d = c.drive;
  WriterState& w = d.State().writer;
  const PageFields page = ReadPage(d.State().writeParameters);
  double seconds = PrepareClose(c, disc);
  if (!w.simulated && disc.Writing()) {
    Session& s = disc.sessions.back();
    const Track whole = s.tracks.back();
    s.tracks.pop_back();
    for (size_t i = 0; i < w.cueTracks.size(); ++i) {
      if (w.cueTracks[i].start >= whole.End()) break;
      Track t = whole;
      t.start = w.cueTracks[i].start;
      const uint32_t end = i + 1 < w.cueTracks.size()
                               ? std::min(w.cueTracks[i + 1].start, whole.End())
                               : whole.End();
      t.length = end - t.start;
      t.mode = CueBlockBytes(w.cueTracks[i].dataForm) == kWrittenBlockBytes ? TrackMode::Mode1
                                                                            : TrackMode::Audio;
      t.control = t.mode == TrackMode::Audio ? 0 : 4;
      t.open = false;
      s.tracks.push_back(t);
    }
    seconds += SessionCloseSeconds(d, disc, s.Start(), s.End(), disc.sessions.size() - 1);
    s.closed = true;
    disc.finalized = page.multiSession == 0;
  }
  EndRecording(w);
  w.haveCueSheet = false;
  w.cueTracks.clear();
  Spend(c, immediate, WriterWork::Flushing, seconds);
  return sense::kGood;
}

}  // namespace

Sense WorkSense(WriterWork work) {
  switch (work) {
    case WriterWork::Flushing:
      return sense::kLongWriteInProgress;
    case WriterWork::Closing:
    case WriterWork::Blanking:
      return sense::kOperationInProgress;
    case WriterWork::Formatting:
      return sense::kFormatInProgress;
    case WriterWork::None:
      break;
  }
  return sense::kGood;
}

void SettleWriter(DriveCore& drive) {
  DriveState& s = drive.State();
  WriterState& w = s.writer;
  if (w.work == WriterWork::None || drive.Clock().NowNanos() < w.workUntil) return;
  if (w.work == WriterWork::Formatting && s.disc) ApplyFormat(drive, *s.disc, w.pendingFormat);
  if (w.work == WriterWork::Blanking && s.disc) ApplyBlank(*s.disc);
  w.work = WriterWork::None;
}

std::optional<uint32_t> WriteHead(DriveCore& drive) {
  const DriveState& s = drive.State();
  if (!s.writer.recording || !s.disc) return std::nullopt;
  WriterState w = s.writer;
  AdvanceLaser(w, drive, *s.disc, drive.Clock().NowNanos());
  return static_cast<uint32_t>(w.laserPos);
}

Sense WriteBlocks(Command& c, uint32_t lba, uint32_t blocks) {
  DriveCore& d = c.drive;
  const DriveModel& m = d.Model();
  if (m.writes == 0) return sense::kInvalidOpcode;
  Disc& disc = *d.MutableReadableDisc();
  if (Traits(disc.media).recording == Recording::Pressed) return sense::kWriteProtected;
  if (!m.Writes(disc.media)) return sense::kCannotWriteIncompatible;
  const PageFields page = ReadPage(d.State().writeParameters);
  const bool dvd = IsDvd(disc.media);
  WriterState& w = d.State().writer;
  uint32_t saoBytes = 0;
  if (page.writeType == 2) {
    if (dvd) {
      // Disc at once on DVD writes the track reserved for it.
      if (w.reservedBlocks == 0 && !w.recording) return sense::kWriteWithoutCueSheet;
    } else {
      if (!w.haveCueSheet) return sense::kWriteWithoutCueSheet;
      if (static_cast<int32_t>(lba) < 0) return WritePregap(c, static_cast<int32_t>(lba), blocks);
      saoBytes = CueBlockBytes(CueTrackAt(w, lba).dataForm);
      if (saoBytes == 0) return sense::kIllegalModeForTrack;
    }
  }
  if (page.writeType > 2) return sense::kIllegalModeForTrack;
  // DVD+ media have no test write: refused rather than written for real.
  if (page.testWrite && IsDvdPlus(disc.media)) return sense::kCannotWriteIncompatible;
  const uint32_t blockBytes =
      dvd ? kWrittenBlockBytes : (saoBytes ? saoBytes : CdBlockBytes(page.blockType));
  if (blockBytes == 0) return sense::kIllegalModeForTrack;
  const uint32_t needed = blocks * blockBytes;
  const std::span<const uint8_t> data = c.Parameters(needed);
  if (data.size() < needed) return sense::kParameterListLength;
  if (blocks == 0) return sense::kGood;

  // Where the disc takes data.
  if (uint64_t{lba} + blocks > disc.Capacity()) return sense::kLbaOutOfRange;
  if (disc.media == Media::DvdPlusRw && !disc.formatted) return sense::kMediumNotFormatted;
  if (disc.intermediate) {
    if (lba > disc.RecordedEnd()) return sense::kInvalidWriteAddress;
  } else if (!disc.RandomWritable()) {
    std::optional<uint32_t> expected = disc.NextWritable();
    // After the pre-gap of a session at once, its first track.
    if (w.haveCueSheet && w.recording && !w.simulated) expected = w.hostNext;
    // A test write goes on where it left off (the disc's own address starts it again).
    if (w.recording && w.simulated && !(expected && lba == *expected)) expected = w.hostNext;
    if (!expected) return sense::kLbaOutOfRange;
    if (lba != *expected) return sense::kInvalidWriteAddress;
  }

  const int64_t now = d.Clock().NowNanos();
  AdvanceLaser(w, d, disc, now);
  double seconds = 0;
  if (!w.recording || lba != w.bufferEnd) {
    // A new recording, or a jump: the buffer is written out, the pick-up moves there and,
    // for a new recording, calibrates the laser power.
    seconds += DrainSeconds(w, d, disc, now);
    seconds += SeekSeconds(m, disc, d.State().head, lba);
    const double calibration =
        w.recording ? kLinkSeconds : (dvd ? kDvdCalibrationSeconds : kCdCalibrationSeconds);
    w.simulated = page.testWrite;
    w.recording = true;
    w.laserPos = lba;
    w.bufferEnd = lba;
    w.laserTime = now + Nanos(seconds);
    w.laserReadyAt = w.laserTime + Nanos(calibration);
  } else if (dvd) {
    // A DVD drive refuses data its buffer has no room for; the host tries again.
    const double room = m.bufferKB / 2.0 - BufferedBlocks(w);
    if (BufferedBlocks(w) > 0 && blocks > room) return sense::kLongWriteInProgress;
  }
  seconds += needed / (m.interfaceMBps * 1e6);
  w.bufferEnd = lba + blocks;
  w.hostNext = lba + blocks;
  if (!dvd) {
    // A CD drive holds the command until the disc has taken its data.
    WriterState drained = w;
    const int64_t done = RunLaser(drained, d, disc, kFarFuture);
    seconds = std::max(seconds, Seconds(done - now));
  }
  d.State().head = lba + blocks;
  c.extraSeconds += seconds;
  if (!w.simulated) {
    PageFields recorded = page;
    if (saoBytes) recorded.blockType = saoBytes == kWrittenBlockBytes ? 8 : 0;
    const bool opens = !disc.Writing();
    Record(d, disc, recorded, lba, blocks, data, blockBytes);
    if (opens) w.reservedBlocks = 0;
  }
  return sense::kGood;
}

Sense FlushCache(Command& c, bool immediate) {
  Disc& disc = *c.drive.MutableReadableDisc();
  WriterState& w = c.drive.State().writer;
  if (w.haveCueSheet && w.recording) return EndSessionAtOnce(c, immediate, disc);
  // Disc at once on DVD-R/-RW: the flush after the reserved track closes the disc.
  if (IsDvd(disc.media) && w.recording && !w.simulated && disc.Writing() &&
      ReadPage(c.drive.State().writeParameters).writeType == 2) {
    return CloseSession(c, immediate, true);
  }
  Spend(c, immediate, WriterWork::Flushing, PrepareClose(c, disc));
  return sense::kGood;
}

Sense CloseTrack(Command& c, bool immediate, uint32_t track) {
  DriveCore& d = c.drive;
  Disc& disc = *d.MutableReadableDisc();
  if (!d.Model().Writes(disc.media)) return sense::kCannotWriteIncompatible;
  if (track == 0 || track > disc.TrackCount() + 1) return sense::kInvalidField;
  WriterState& w = d.State().writer;
  double seconds = PrepareClose(c, disc);
  const bool closesOpen = disc.Writing() && track == disc.TrackCount();
  if (disc.RandomWritable() && !disc.intermediate) {
    seconds += kRandomCloseSeconds;
  } else if (closesOpen || (w.recording && w.simulated)) {
    seconds += IsDvd(disc.media) ? kDvdCloseTrackSeconds : kCdCloseTrackSeconds;
  } else {
    seconds += kNothingToCloseSeconds;
  }
  // The one track of a quick-formatted restricted overwrite disc stays open until its
  // session is closed.
  if (closesOpen && !w.simulated && !disc.intermediate) {
    disc.sessions.back().tracks.back().open = false;
  }
  EndRecording(w);
  Spend(c, immediate, WriterWork::Closing, seconds);
  return sense::kGood;
}

Sense CloseSession(Command& c, bool immediate, bool finalize) {
  DriveCore& d = c.drive;
  Disc& disc = *d.MutableReadableDisc();
  if (!d.Model().Writes(disc.media)) return sense::kCannotWriteIncompatible;
  WriterState& w = d.State().writer;
  const PageFields page = ReadPage(d.State().writeParameters);
  double seconds = PrepareClose(c, disc);
  const bool open = !disc.sessions.empty() && !disc.sessions.back().closed;
  const bool simulated = w.recording && w.simulated;
  if (disc.RandomWritable() && !disc.intermediate) {
    seconds += kRandomCloseSeconds;
    StopBackgroundFormat(d);
  } else if (open) {
    const Session& s = disc.sessions.back();
    seconds += SessionCloseSeconds(d, disc, s.Start(), s.End(), disc.sessions.size() - 1);
  } else if (simulated) {
    const uint32_t start = disc.NextWritable().value_or(0);
    seconds += SessionCloseSeconds(d, disc, start, w.hostNext, disc.sessions.size());
  } else {
    seconds += kNothingToCloseSeconds;
  }
  if (!simulated) {
    if (open && disc.intermediate) {
      CompleteRestricted(disc);
    } else if (open) {
      Session& s = disc.sessions.back();
      s.tracks.back().open = false;
      s.closed = true;
      disc.finalized = finalize || page.multiSession == 0;
    } else if (finalize && !disc.sessions.empty() && IsWriteOnce(disc.media)) {
      disc.finalized = true;
    }
  }
  EndRecording(w);
  Spend(c, immediate, WriterWork::Closing, seconds);
  return sense::kGood;
}

Sense Format(Command& c, bool immediate, uint8_t type, uint32_t /*blocks*/,
             uint32_t /*parameter*/) {
  DriveCore& d = c.drive;
  Disc& disc = *d.MutableReadableDisc();
  if (!d.Model().Writes(disc.media)) return sense::kCannotFormatIncompatible;
  const DriveModel& m = d.Model();
  const auto wholeDisc = [&] {
    const double x = ChosenWriteX(m, disc, d.State().writeSpeedRequest);
    return kFormatLeadInSeconds + disc.Capacity() / (std::max(x, 1.0) * BlocksPerX(true));
  };
  double seconds = 0;
  bool background = false;
  if (disc.media == Media::DvdPlusRw) {
    if (type != kPlusRwFormat) return sense::kInvalidParameter;
    // The drive writes the lead-in and takes data; the rest is formatted in the background.
    seconds = kFormatLeadInSeconds;
    background = true;
  } else if (disc.media == Media::DvdMinusRw) {
    switch (type) {
      case kQuickFormat:
        seconds = kQuickFormatSeconds;
        break;
      case kQuickGrow:
        if (!disc.restrictedOverwrite) return sense::kInvalidParameter;
        seconds = disc.intermediate ? kQuickGrowSeconds : kFormattedNoOpSeconds;
        break;
      case kFullFormat:
      case kFullFormatRw:
        seconds = wholeDisc();
        break;
      default:
        return sense::kInvalidParameter;
    }
  } else if (IsErasable(disc.media)) {
    return sense::kInvalidParameter;  // CD-RW formatting is not modelled
  } else {
    return sense::kCannotFormatIncompatible;
  }
  WriterState& w = d.State().writer;
  EndRecording(w);
  if (background) StartBackgroundFormat(d, seconds);
  if (immediate) {
    w.work = WriterWork::Formatting;
    w.workUntil = d.Clock().NowNanos() + Nanos(seconds);
    w.pendingFormat = type;
  } else {
    c.extraSeconds += seconds;
    ApplyFormat(d, disc, type);
  }
  return sense::kGood;
}

}  // namespace dorvex::vdrive
