#include "virtual/burn_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "virtual/performance.h"
#include "virtual/write_model.h"

namespace dorvex::vdrive {

namespace {

constexpr size_t kCueEntryBytes = 8;
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr int32_t kPregapBlocks = 150;
// A minimal blank rewrites the program memory area, the lead-in and the first track's start.
constexpr double kMinimalBlankSeconds = 20.0;
constexpr double kFormatRateX = 4.0;  // a DVD+RW formats in the background at 4x

constexpr int64_t kStopped = INT64_MAX / 4;

}  // namespace

Sense ReserveTrack(Command& c, uint32_t blocks) {
  DriveCore& d = c.drive;
  if (d.Model().writes == 0) return sense::kInvalidOpcode;
  Disc& disc = *d.MutableReadableDisc();
  if (!d.Model().Writes(disc.media)) return sense::kCannotWriteIncompatible;
  if (!disc.Sequential()) return sense::kCannotWriteIncompatible;
  // Only the invisible track can be reserved, before anything is written to it.
  if (disc.Writing() || d.State().writer.recording) return sense::kCommandSequenceError;
  const std::optional<uint32_t> next = disc.NextWritable();
  if (!next) return sense::kLbaOutOfRange;
  if (blocks == 0 || blocks > disc.Capacity() - *next) return sense::kInvalidField;
  d.State().writer.reservedBlocks = blocks;
  c.extraSeconds += IsDvd(disc.media) ? 0.5 : 0.2;  // the recording management area
  return sense::kGood;
}

uint32_t CueBlockBytes(uint8_t dataForm) {
  switch (dataForm & 0x3F) {
    case 0x00:  // CD-DA
    case 0x11:  // Mode 1 sent raw
      return 2352;
    case 0x10:  // Mode 1 user data
      return 2048;
    case 0x01:  // CD-DA made by the drive (silence)
    case 0x14:  // Mode 1 made by the drive (zeros)
      return 0;
    default:
      return 0xFFFFFFFF;  // a form this drive does not write
  }
}

// Cue sheet entry: byte 0 CTL/ADR, 1 TNO, 2 INDEX, 3 data form, 4 SCMS, 5-7 absolute MSF.
Sense SendCueSheet(Command& c, std::span<const uint8_t> sheet) {
  DriveCore& d = c.drive;
  if (d.Model().writes == 0) return sense::kInvalidOpcode;
  Disc& disc = *d.MutableReadableDisc();
  if (!IsCd(disc.media) || !d.Model().Writes(disc.media)) return sense::kCannotWriteIncompatible;
  if (sheet.empty() || sheet.size() % kCueEntryBytes != 0) return sense::kParameterListLength;
  WriterState& w = d.State().writer;
  if (w.recording) return sense::kCommandSequenceError;
  const std::optional<uint32_t> next = disc.NextWritable();
  if (!next) return sense::kLbaOutOfRange;
  std::vector<WriterState::CueTrack> tracks;
  bool haveStart = false, haveLeadOut = false;
  int32_t start = 0;
  uint8_t pregapForm = 0;
  for (size_t at = 0; at < sheet.size(); at += kCueEntryBytes) {
    const std::span<const uint8_t> e = sheet.subspan(at, kCueEntryBytes);
    const uint8_t track = e[1], index = e[2], form = e[3];
    const int32_t lba = (e[5] * 60 + e[6]) * 75 + e[7] - kPregapBlocks;
    if (track == 0) continue;  // the lead-in
    if (e[6] >= 60 || e[7] >= 75) return sense::kInvalidParameter;
    if (track == kLeadOutTrack) {
      haveLeadOut = true;
      break;
    }
    if (CueBlockBytes(form) == 0xFFFFFFFF) return sense::kInvalidParameter;
    if (!haveStart) {
      haveStart = true;
      start = lba;
      pregapForm = form;
    }
    if (index == 1) {
      if (lba < 0 || (!tracks.empty() && static_cast<uint32_t>(lba) <= tracks.back().start)) {
        return sense::kInvalidParameter;
      }
      tracks.push_back({static_cast<uint32_t>(lba), form});
    }
  }
  if (!haveStart || !haveLeadOut || tracks.empty()) return sense::kInvalidParameter;
  // The session starts where the disc takes data (after the pre-gap of its first track).
  if (tracks.front().start != *next && *next != 0) return sense::kInvalidParameter;
  w.haveCueSheet = true;
  w.cueStart = start;
  w.cueTracks = std::move(tracks);
  w.cuePregapForm = pregapForm;
  return sense::kGood;
}

void ApplyBlank(Disc& disc) {
  disc.sessions.clear();
  disc.written.Clear();
  disc.finalized = false;
  if (Traits(disc.media).recording == Recording::SequentialOrOverwrite) {
    // A blanked DVD-RW is in sequential recording again.
    disc.restrictedOverwrite = false;
    disc.formatted = false;
    disc.intermediate = false;
  }
}

Sense Blank(Command& c, bool immediate, uint8_t type) {
  DriveCore& d = c.drive;
  if (d.Model().writes == 0) return sense::kInvalidOpcode;
  Disc& disc = *d.MutableReadableDisc();
  if (!Traits(disc.media).blankable) return sense::kCannotFormatIncompatible;
  if (!d.Model().Writes(disc.media)) return sense::kCannotFormatIncompatible;
  if (type > 1) return sense::kInvalidField;
  double seconds = kMinimalBlankSeconds;
  if (type == 0) {
    const double x = ChosenWriteX(d.Model(), disc, d.State().writeSpeedRequest);
    seconds += disc.Capacity() / (std::max(x, 1.0) * BlocksPerX(IsDvd(disc.media)));
  }
  WriterState& w = d.State().writer;
  w.recording = false;
  w.simulated = false;
  w.reservedBlocks = 0;
  w.haveCueSheet = false;
  if (immediate) {
    w.work = WriterWork::Blanking;
    w.workUntil = d.Clock().NowNanos() + Nanos(seconds);
  } else {
    c.extraSeconds += seconds;
    ApplyBlank(disc);
  }
  return sense::kGood;
}

// Answer: bytes 0-1 data length (10); with `blocks` byte 3 bit 0 set and bytes 8-11 the free
// blocks, else bytes 4-7 the buffer's length and 8-11 its free bytes.
Sense ReadBufferCapacity(Command& c, bool blocks) {
  DriveCore& d = c.drive;
  const uint32_t length = d.Model().bufferKB * 1024u;
  uint32_t used = 0;
  if (const Disc* disc = d.ReadableDisc()) {
    if (const std::optional<uint32_t> head = WriteHead(d)) {
      const uint32_t buffered =
          d.State().writer.bufferEnd - std::min(*head, d.State().writer.bufferEnd);
      used = std::min(length, buffered * (IsDvd(disc->media) ? 2048u : 2352u));
    }
  }
  Answer a = c.NewAnswer(12);
  a.U16(0, 10);
  if (blocks) {
    a.U8(3, 0x01);
    a.U32(8, (length - used) / 2048);
  } else {
    a.U32(4, length);
    a.U32(8, length - used);
  }
  return c.Send(a, c.Be16(7));
}

bool WriteModeOffered(const DriveModel& /*model*/, uint8_t writeType, uint8_t blockType) {
  // None of the drive models writes dual-layer DVD-R, the one medium with layer jump.
  if (writeType > 2) return false;
  return blockType == 0 || (blockType >= 8 && blockType <= 13);
}

bool DriveWorking(DriveCore& drive) {
  const WriterState& w = drive.State().writer;
  if (w.work != WriterWork::None) return drive.Clock().NowNanos() < w.workUntil;
  const std::optional<uint32_t> head = WriteHead(drive);
  return head && *head < w.bufferEnd;
}

uint8_t BackgroundFormatStatus(DriveCore& drive) {
  const Disc* disc = drive.ReadableDisc();
  if (disc == nullptr || disc->media != Media::DvdPlusRw || !disc->formatted) return 0;
  const WriterState& w = drive.State().writer;
  if (!w.backgroundFormat) return 3;
  if (w.formatTime >= kStopped) return 1;
  const double rate = kFormatRateX * BlocksPerX(true);
  const double elapsed =
      std::max<double>(0, static_cast<double>(drive.Clock().NowNanos() - w.formatTime)) / 1e9;
  const double reached = w.formattedUpTo + elapsed * rate;
  return reached >= disc->Capacity() ? 3 : 2;
}

void StartBackgroundFormat(DriveCore& drive, double leadInSeconds) {
  WriterState& w = drive.State().writer;
  w.backgroundFormat = true;
  w.formattedUpTo = 0;
  w.formatTime = drive.Clock().NowNanos() + Nanos(leadInSeconds);
}

void StopBackgroundFormat(DriveCore& drive) {
  WriterState& w = drive.State().writer;
  if (!w.backgroundFormat || BackgroundFormatStatus(drive) != 2) return;
  const double rate = kFormatRateX * BlocksPerX(true);
  w.formattedUpTo +=
      std::max<double>(0, static_cast<double>(drive.Clock().NowNanos() - w.formatTime)) / 1e9 *
      rate;
  // Stopped: it goes on only when the host formats again.
  w.formatTime = kStopped;
}

Sense StopFormatting(Command& c, bool immediate) {
  DriveCore& d = c.drive;
  const Disc& disc = *d.ReadableDisc();
  if (disc.media != Media::DvdPlusRw || !d.Model().Writes(disc.media)) return sense::kInvalidField;
  if (FlushCache(c, immediate) != sense::kGood) return sense::kInvalidField;
  StopBackgroundFormat(d);
  return sense::kGood;
}

}  // namespace dorvex::vdrive
