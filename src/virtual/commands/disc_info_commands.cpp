// What is recorded on the disc: capacity, format capacities, TOC/PMA/ATIP, disc and track
// information. Every answer comes from the disc model.
#include <algorithm>

#include "virtual/burn_model.h"
#include "virtual/commands/handlers.h"

namespace dorvex::vdrive::handlers {

namespace {

// An address as READ TOC sends it: LBA, or 0 M S F.
void PutAddress(Answer& a, size_t at, int64_t lba, bool msf) {
  if (!msf) {
    a.U32(at, static_cast<uint32_t>(lba));
    return;
  }
  const Msf t = LbaToMsf(lba);
  a.U8(at, 0);
  a.U8(at + 1, t.minute);
  a.U8(at + 2, t.second);
  a.U8(at + 3, t.frame);
}

void PutMsf(Answer& a, size_t at, int64_t lba) {
  const Msf t = LbaToMsf(lba);
  a.U8(at, t.minute);
  a.U8(at + 1, t.second);
  a.U8(at + 2, t.frame);
}

uint8_t AdrControl(const Track& t) {
  return 0x10 | (t.control & 0x0F);
}

// The sessions with a TOC (closed ones) and their first track numbers.
size_t ClosedSessions(const Disc& disc) {
  size_t n = 0;
  while (n < disc.sessions.size() && disc.sessions[n].closed) ++n;
  return n;
}

// Format 0: track descriptors from `first` (0 = the first) and the lead-out (AAh).
Sense TocFormat0(Command& c, const Disc& disc, bool msf) {
  const size_t sessions = ClosedSessions(disc);
  if (sessions == 0 || (msf && IsDvd(disc.media))) return sense::kInvalidField;
  size_t last = 0;
  for (size_t s = 0; s < sessions; ++s) last += disc.sessions[s].tracks.size();
  const uint8_t from = c.Byte(6);
  if (from != 0xAA && from > last) return sense::kInvalidField;
  Answer a = c.NewAnswer(4);
  a.U8(2, 1);
  a.U8(3, static_cast<uint32_t>(last));
  size_t number = 0;
  const Track* lastTrack = nullptr;
  for (size_t s = 0; s < sessions; ++s) {
    for (const Track& t : disc.sessions[s].tracks) {
      ++number;
      lastTrack = &t;
      if (from == 0xAA || number < from) continue;
      const size_t at = a.Size();
      a.U8(at + 1, AdrControl(t));
      a.U8(at + 2, static_cast<uint32_t>(number));
      PutAddress(a, at + 4, t.start, msf);
    }
  }
  const size_t at = a.Size();
  a.U8(at + 1, AdrControl(*lastTrack));
  a.U8(at + 2, 0xAA);
  PutAddress(a, at + 4, disc.sessions[sessions - 1].End(), msf);
  a.U16(0, static_cast<uint32_t>(a.Size() - 2));
  return c.Send(a, c.Be16(7));
}

// Format 1: the first track of the last complete session.
Sense TocFormat1(Command& c, const Disc& disc, bool msf) {
  const size_t sessions = ClosedSessions(disc);
  if (sessions == 0 || (msf && IsDvd(disc.media))) return sense::kInvalidField;
  size_t number = 1;
  for (size_t s = 0; s + 1 < sessions; ++s) number += disc.sessions[s].tracks.size();
  const Track& first = disc.sessions[sessions - 1].tracks.front();
  Answer a = c.NewAnswer(12);
  a.U16(0, 10);
  a.U8(2, 1);
  a.U8(3, static_cast<uint32_t>(sessions));
  a.U8(5, AdrControl(first));
  a.U8(6, static_cast<uint32_t>(number));
  PutAddress(a, 8, first.start, msf);
  return c.Send(a, c.Be16(7));
}

// Format 2: the full TOC of a CD, sessions from the one asked for (byte 6). Per session: A0
// (first track, disc type), A1 (last track), A2 (lead-out), the tracks, B0 (next program area
// and the outermost lead-out, while more can follow) and, in the first session of a
// recordable disc, C0 (the start of the first lead-in).
Sense TocFormat2(Command& c, const Disc& disc) {
  const size_t sessions = ClosedSessions(disc);
  if (sessions == 0 || IsDvd(disc.media)) return sense::kInvalidField;
  const size_t from = std::max<size_t>(c.Byte(6), 1);
  if (from > sessions) return sense::kInvalidField;
  Answer a = c.NewAnswer(4);
  a.U8(2, static_cast<uint32_t>(from));
  a.U8(3, static_cast<uint32_t>(sessions));
  const auto add = [&](size_t session, uint8_t adrControl, uint8_t point, int64_t time,
                       const uint8_t* p, uint8_t zero = 0) {
    const size_t at = a.Size();
    a.U8(at, static_cast<uint32_t>(session));
    a.U8(at + 1, adrControl);
    a.U8(at + 3, point);
    if (time != INT64_MIN) PutMsf(a, at + 4, time);
    a.U8(at + 7, zero);
    a.U8(at + 8, p[0]);
    a.U8(at + 9, p[1]);
    a.U8(at + 10, p[2]);
  };
  size_t number = 0;
  for (size_t s = 0; s < sessions; ++s) {
    const Session& session = disc.sessions[s];
    const size_t first = number + 1;
    number += session.tracks.size();
    if (s + 1 < from) continue;
    const uint8_t firstControl = AdrControl(session.tracks.front());
    const uint8_t lastControl = AdrControl(session.tracks.back());
    const uint8_t a0[3] = {static_cast<uint8_t>(first), disc.cdDiscType, 0};
    const uint8_t a1[3] = {static_cast<uint8_t>(number), 0, 0};
    const Msf out = LbaToMsf(session.End());
    const uint8_t a2[3] = {out.minute, out.second, out.frame};
    add(s + 1, firstControl, 0xA0, INT64_MIN, a0);
    add(s + 1, lastControl, 0xA1, INT64_MIN, a1);
    add(s + 1, lastControl, 0xA2, INT64_MIN, a2);
    size_t n = first;
    for (const Track& t : session.tracks) {
      const Msf start = LbaToMsf(t.start);
      const uint8_t p[3] = {start.minute, start.second, start.frame};
      add(s + 1, AdrControl(t), static_cast<uint8_t>(n++), INT64_MIN, p);
    }
    const bool more = s + 1 < disc.sessions.size() || disc.Appendable();
    if (disc.atip && more) {
      const int64_t next = session.End() + (s == 0 ? 11250 : 6750);
      const Msf& limit = disc.atip->leadOut;
      const uint8_t b0[3] = {limit.minute, limit.second, limit.frame};
      add(s + 1, 0x50 | (firstControl & 0x0F), 0xB0, next, b0, s == 0 ? 2 : 1);
      if (s == 0) {
        const Msf& in = disc.atip->leadIn;
        const uint8_t c0[3] = {in.minute, in.second, in.frame};
        const size_t at = a.Size();
        add(s + 1, 0x50 | (firstControl & 0x0F), 0xC0, INT64_MIN, c0);
        a.U8(at + 4, static_cast<uint32_t>(0x80 | disc.atip->writePower << 4));
      }
    }
  }
  a.U16(0, static_cast<uint32_t>(a.Size() - 2));
  return c.Send(a, c.Be16(7));
}

// Format 4: the ATIP of a recordable CD. Times are binary minute, second, frame.
Sense TocFormat4(Command& c, const Disc& disc) {
  if (!c.drive.Model().readsAtip) return sense::kInvalidField;
  Answer a = c.NewAnswer(4);
  if (!disc.atip) {
    // A pressed CD: no descriptor.
    if (IsDvd(disc.media)) return sense::kInvalidField;
    a.U16(0, 2);
    return c.Send(a, c.Be16(7));
  }
  const Atip& t = *disc.atip;
  const bool rw = disc.media == Media::CdRw;
  a.Resize(28);
  a.U16(0, 26);
  a.U8(4, 0x80 | (t.writePower & 7) << 4 | (t.referenceSpeed & 7));
  a.U8(5, t.unrestrictedUse ? 0x40 : 0);
  a.U8(6, 0x80 | (rw ? 0x40 : 0) | (t.subType & 7) << 3 | (t.a1 ? 4 : 0) | (t.a2 ? 2 : 0) |
              (t.a3 ? 1 : 0));
  a.U8(8, t.leadIn.minute);
  a.U8(9, t.leadIn.second);
  a.U8(10, t.leadIn.frame);
  a.U8(12, t.leadOut.minute);
  a.U8(13, t.leadOut.second);
  a.U8(14, t.leadOut.frame);
  const std::optional<std::array<uint8_t, 3>>* extra[3] = {&t.a1, &t.a2, &t.a3};
  for (size_t i = 0; i < 3; ++i) {
    if (!*extra[i]) continue;
    for (size_t k = 0; k < 3; ++k) a.U8(16 + 4 * i + k, (**extra[i])[k]);
  }
  return c.Send(a, c.Be16(7));
}

}  // namespace

// READ CAPACITY (25h): no fields. The last recorded block and the block length.
Sense ReadCapacity(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const uint32_t end = disc.RecordedEnd();
  Answer a = c.NewAnswer(8);
  a.U32(0, end ? end - 1 : 0);
  a.U32(4, 2048);
  return c.Send(a, 8);
}

// READ FORMAT CAPACITIES (23h): bytes 7-8 allocation. A 4-byte header, the current/maximum
// capacity descriptor (type 1 unformatted, 2 formatted, 3 no medium) and the formats the
// drive can give the loaded disc.
Sense ReadFormatCapacities(Command& c) {
  const DriveCore& d = c.drive;
  const Sense status = d.MediumStatus();
  if (status == sense::kBecomingReady) return status;
  Answer a = c.NewAnswer(12);
  const auto descriptor = [&](uint32_t blocks, uint8_t type, uint32_t parameter) {
    const size_t at = a.Size();
    a.U32(at, blocks);
    a.U8(at + 4, type);
    a.U24(at + 5, parameter);
  };
  const Disc* disc = d.ReadableDisc();
  if (!disc) {
    a.U32(4, 0);
    a.U8(8, 3);
    a.U24(9, 2048);
  } else {
    const bool blank = disc->Blank();
    a.U32(4, blank || disc->Appendable() ? disc->Capacity() : disc->RecordedEnd());
    a.U8(8, blank && !disc->RandomWritable() ? 1 : 2);
    a.U24(9, 2048);
    const uint32_t capacity = disc->Capacity();
    if (d.Model().Writes(disc->media)) {
      switch (disc->media) {
        case Media::CdRw: {
          // Fixed packets of 32 blocks, each with 7 blocks of link and run-in/out.
          const uint32_t packets = static_cast<uint32_t>(uint64_t{capacity} * 32 / 39);
          descriptor(packets, 0x00 << 2, 32);
          descriptor(packets, 0x10 << 2, 32);
          break;
        }
        case Media::DvdMinusRw:
          descriptor(capacity, 0x00 << 2, 16);
          descriptor(capacity, 0x10 << 2, 16);
          if (disc->restrictedOverwrite) descriptor(capacity, 0x13 << 2, 16);
          descriptor(capacity, 0x15 << 2, 16);
          break;
        case Media::DvdPlusRw:
          descriptor(capacity, 0x26 << 2, 0);
          break;
        default:
          break;
      }
    }
  }
  a.U8(3, static_cast<uint32_t>(a.Size() - 4));
  return c.Send(a, c.Be16(7));
}

// READ TOC/PMA/ATIP (43h): byte 1 bit 1 MSF; byte 2 bits 3-0 format (or, when 0, control
// byte bits 7-6 as older drives took it); byte 6 track or session; bytes 7-8 allocation.
Sense ReadTocPmaAtip(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const bool msf = c.Byte(1) & 0x02;
  uint8_t format = c.Byte(2) & 0x0F;
  if (format == 0) format = c.Byte(9) >> 6;
  switch (format) {
    case 0:
      return TocFormat0(c, disc, msf);
    case 1:
      return TocFormat1(c, disc, msf);
    case 2:
      return TocFormat2(c, disc);
    case 4:
      return TocFormat4(c, disc);
    default:
      return sense::kInvalidField;  // no PMA, no CD-TEXT
  }
}

// READ DISC INFORMATION (51h): byte 1 bits 2-0 data type (0 standard); bytes 7-8 allocation.
// The 34-byte standard disc information.
Sense ReadDiscInformation(Command& c) {
  if (c.Byte(1) & 0x07) return sense::kInvalidField;
  const Disc& disc = *c.drive.ReadableDisc();
  const auto status = disc.DiscStatus();
  const auto sessions = static_cast<uint32_t>(disc.ReportedSessions());
  const auto lastSessionFirst = disc.FirstTrackOfSession(sessions);
  const auto lastTrack = std::max<uint32_t>(
      static_cast<uint32_t>(disc.TrackCount() + (disc.Appendable() && !disc.Writing() ? 1 : 0)), 1);
  const uint32_t firstInLast = lastSessionFirst ? lastSessionFirst->number : lastTrack;
  Answer a = c.NewAnswer(34);
  a.U16(0, 32);
  a.U8(2, (IsErasable(disc.media) ? 0x10 : 0) | disc.LastSessionState() << 2 |
              static_cast<uint8_t>(status));
  a.U8(3, 1);
  a.U8(4, sessions & 0xFF);
  a.U8(5, firstInLast & 0xFF);
  a.U8(6, lastTrack & 0xFF);
  uint8_t flags = 0x20;  // URU: unrestricted use
  if (disc.media == Media::DvdPlusRw) flags |= BackgroundFormatStatus(c.drive);
  a.U8(7, flags);
  a.U8(8, IsCd(disc.media) ? disc.cdDiscType : 0);
  a.U8(9, sessions >> 8);
  a.U8(10, firstInLast >> 8);
  a.U8(11, lastTrack >> 8);
  const auto next = disc.NextWritable();
  if (!next) {
    a.U32(16, 0xFFFFFFFF);
    a.U32(20, 0xFFFFFFFF);
  } else if (IsCd(disc.media) && disc.atip) {
    // The lead-in of the next session (the ATIP lead-in on a blank disc) and the last
    // possible lead-out, as times.
    const int64_t leadIn = disc.Blank() ? MsfToLba(disc.atip->leadIn) : *next - 4650;
    PutAddress(a, 16, leadIn, true);
    PutAddress(a, 20, MsfToLba(disc.atip->leadOut), true);
  } else {
    a.U32(16, *next);
    a.U32(20, disc.Capacity());
  }
  return c.Send(a, c.Be16(7));
}

// READ TRACK INFORMATION (52h): byte 1 bits 1-0 address type (0 LBA, 1 track, 2 session);
// bytes 2-5 the address or number (FFh: the invisible track); bytes 7-8 allocation.
Sense ReadTrackInformation(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const uint8_t type = c.Byte(1) & 0x03;
  const uint32_t value = c.Be32(2);
  std::optional<Disc::TrackInfo> info;
  if (type == 0) {
    info = disc.TrackContaining(value);
  } else if (type == 1) {
    info = disc.TrackByNumber(value == 0xFF ? disc.TrackCount() + 1 : value);
  } else if (type == 2) {
    info = disc.FirstTrackOfSession(value);
  }
  // A DVD+RW that was never formatted has no tracks yet, but the disc information counts one:
  // the blank disc itself, which answers as such.
  if (!info && disc.media == Media::DvdPlusRw && !disc.formatted && disc.sessions.empty() &&
      ((type == 1 && (value == 1 || value == 0xFF)) || (type == 0 && value < disc.Capacity()) ||
       (type == 2 && value == 1))) {
    Track blank;
    blank.length = disc.Capacity();
    blank.mode = TrackMode::Mode1;
    info = Disc::TrackInfo{blank, 1, 1, true};
  }
  if (!info) return sense::kInvalidField;
  const Track& t = info->track;
  const bool dvd = IsDvd(disc.media);
  Answer a = c.NewAnswer(48);
  a.U16(0, 46);
  a.U8(2, info->number & 0xFF);
  a.U8(3, info->session & 0xFF);
  a.U8(32, info->number >> 8);
  a.U8(33, info->session >> 8);
  a.U32(8, t.start);
  a.U32(24, t.length);
  if (info->invisible) {
    a.U8(5, 0x04 | (dvd ? 0x01 : 0));  // data track, recorded incrementally
    // Blank, data mode not yet known; restricted overwrite is written in fixed packets.
    a.U8(6, 0x40 | (disc.restrictedOverwrite ? 0x30 : 0) | 0x0F);
    a.U8(7, 0x01);  // next writable address valid
    a.U32(12, t.start);
    a.U32(16, t.length);
    a.U32(20, dvd ? 16 : 0);
    return c.Send(a, c.Be16(7));
  }
  const bool packet = t.packetSize != 0;
  a.U8(5, (t.control & 0x0F) | (packet ? 0x01 : 0));
  const uint8_t dataMode = t.mode == TrackMode::Mode1 ? 1 : (t.mode == TrackMode::Audio ? 0x0F : 2);
  if (t.open) {
    // Being written: the invisible track, from its start to the end of the disc.
    const uint32_t capacity = disc.Capacity();
    a.U8(6, (packet ? 0x30 : (t.control & 0x01 ? 0x20 : 0)) | dataMode);
    a.U8(7, 0x03);  // next writable and last recorded address valid
    a.U32(12, t.End());
    a.U32(16, capacity - t.End());
    a.U32(20, packet ? t.packetSize : (dvd ? 16 : 0));
    a.U32(24, capacity - t.start);
    a.U32(28, t.End() - 1);
    if (disc.layers > 1) a.U32(40, disc.layer0Size - 1);
    return c.Send(a, c.Be16(7));
  }
  // RT: a recorded DVD+R track is a closed fragment, reported as a reserved track; the one
  // track of a rewritable disc is a plain complete one.
  const bool reserved = IsDvdPlusWriteOnce(disc.media);
  a.U8(6, (reserved ? 0x80 : 0) | (packet ? 0x30 : 0) | dataMode);
  // A recorded track takes no more data: the invisible track after it does.
  a.U8(7, 0x02);  // last recorded address valid
  a.U32(20, t.packetSize);
  a.U32(28, t.End() - 1);
  if (disc.layers > 1) a.U32(40, disc.layer0Size - 1);
  return c.Send(a, c.Be16(7));
}

}  // namespace dorvex::vdrive::handlers
