/*
 * Derives a disc's writing and layout facts from its sessions, capacity, ATIP and media traits.
 * Sequential and RandomWritable classify the medium; NextWritable places the next write after the
 * last session, adding a lead-out and lead-in gap when that session is closed. TrackByNumber,
 * TrackContaining, FirstTrackOfSession and Locate walk the sessions in order and add an invisible
 * blank track after the last recorded one. Psn maps blocks to physical sector numbers on one or
 * two layers, and CheckDisc reports the first inconsistency it meets, or an empty string.
 */
#include "virtual/disc.h"

#include <algorithm>

namespace dorvex::vdrive {

namespace {

// Between two CD sessions: the lead-out (6750 blocks after the first session, 2250 after the
// later ones), the next lead-in (4500) and the first track's pre-gap (150).
constexpr uint32_t kCdFirstSessionGap = 6750 + 4500 + 150;
// This sums to 6900 blocks; the first session's gap sums to 11400.
constexpr uint32_t kCdLaterSessionGap = 2250 + 4500 + 150;
// Between two DVD sessions (borders): closure and the next session's intro.
constexpr uint32_t kDvdSessionGap = 0x3000;

}  // namespace

uint16_t Disc::Profile() const {
  const MediaTraits& t = Traits(media);
  // The overwrite profile is used only when the disc is in restricted overwrite and the traits
  // give a nonzero one.
  return restrictedOverwrite && t.overwriteProfile != 0 ? t.overwriteProfile : t.profile;
}

bool Disc::Sequential() const {
  const Recording r = Traits(media).recording;
  // A medium that can be either counts as sequential only until it is put in restricted overwrite.
  return r == Recording::Sequential ||
         (r == Recording::SequentialOrOverwrite && !restrictedOverwrite);
}

bool Disc::RandomWritable() const {
  switch (Traits(media).recording) {
    case Recording::Random:
      return true;
    case Recording::FormattedRandom:
      return formatted;
    case Recording::SequentialOrOverwrite:
      return formatted && restrictedOverwrite;
    default:
      return false;
  }
}

uint32_t Disc::RecordedEnd() const {
  return sessions.empty() ? 0 : sessions.back().End();
}

uint32_t Disc::Capacity() const {
  // An explicit capacity wins, then the ATIP lead-out time (0 if it converts to a non-positive
  // LBA), then the recorded end. A blank disc with neither therefore has capacity 0 and no
  // writable address.
  if (capacity != 0) return capacity;
  if (atip) {
    const int64_t lba = MsfToLba(atip->leadOut);
    return lba > 0 ? static_cast<uint32_t>(lba) : 0;
  }
  return RecordedEnd();
}

bool Disc::Writing() const {
  // This reads tracks.back(), so the last session must hold a track, as CheckDisc requires.
  return !sessions.empty() && !sessions.back().closed && sessions.back().tracks.back().open;
}

std::optional<uint32_t> Disc::NextWritable() const {
  // A quick-formatted DVD-RW takes data at its recorded end whether or not it counts as
  // sequential.
  if (intermediate) {
    const uint32_t end = RecordedEnd();
    return end < Capacity() ? std::optional<uint32_t>(end) : std::nullopt;
  }
  if (!Sequential()) return std::nullopt;
  uint32_t next = 0;
  if (!sessions.empty()) {
    if (finalized) return std::nullopt;
    const Session& last = sessions.back();
    next = last.End();
    if (last.closed) {
      // For example, one closed CD session ending at 20000 gives 20000 + 11400 = 31400, and each
      // later closed session adds 6900. A closed DVD session adds 0x3000 (12288).
      next += IsCd(media) ? (sessions.size() == 1 ? kCdFirstSessionGap : kCdLaterSessionGap)
                          : kDvdSessionGap;
    }
  }
  // The gap alone can push the address past the capacity, leaving the disc not appendable.
  if (next >= Capacity()) return std::nullopt;
  return next;
}

uint32_t Disc::FreeBlocks() const {
  const auto next = NextWritable();
  return next ? Capacity() - *next : 0;
}

Disc::Status Disc::DiscStatus() const {
  if (Traits(media).recording == Recording::Random) return Status::Other;
  // This is checked before RandomWritable, so an intermediate disc reports Incomplete and not
  // Complete.
  if (intermediate) return Status::Incomplete;
  if (RandomWritable()) return Status::Complete;
  if (sessions.empty()) return Status::Empty;
  return Appendable() ? Status::Incomplete : Status::Complete;
}

uint8_t Disc::LastSessionState() const {
  switch (DiscStatus()) {
    case Status::Empty:
      return 0;
    case Status::Incomplete:
      // A closed last session (or none) means the next session is still empty (0). An open one is
      // incomplete (1).
      return sessions.empty() || sessions.back().closed ? 0 : 1;
    default:
      return 3;
  }
}

size_t Disc::ReportedSessions() const {
  if (sessions.empty()) return 1;
  // A blank disc reports one session. For example, two closed sessions with room left report 3.
  return sessions.size() + (Appendable() && sessions.back().closed ? 1 : 0);
}

size_t Disc::TrackCount() const {
  size_t n = 0;
  for (const Session& s : sessions) n += s.tracks.size();
  return n;
}

std::optional<Disc::TrackInfo> Disc::TrackByNumber(size_t number) const {
  if (number == 0) return std::nullopt;
  size_t n = 0;
  for (size_t s = 0; s < sessions.size(); ++s) {
    for (const Track& t : sessions[s].tracks) {
      if (++n == number) {
        return TrackInfo{t, static_cast<uint16_t>(n), static_cast<uint16_t>(s + 1), false};
      }
    }
  }
  const auto next = NextWritable();
  // The invisible track numbers only right after the last recorded track. It exists only if a next
  // address exists and no track is open, since an open track is itself the one being written.
  if (number != n + 1 || !next || Writing()) return std::nullopt;
  Track blank;
  blank.start = *next;
  blank.length = Capacity() - *next;
  blank.mode = TrackMode::Mode1;
  return TrackInfo{blank, static_cast<uint16_t>(n + 1), static_cast<uint16_t>(ReportedSessions()),
                   true};
}

std::optional<Disc::TrackInfo> Disc::TrackContaining(uint32_t lba) const {
  // The scan includes the invisible track's number. Each TrackByNumber call walks from the first
  // session.
  const size_t count = TrackCount() + 1;
  for (size_t n = 1; n <= count; ++n) {
    const auto info = TrackByNumber(n);
    if (info && lba >= info->track.start && lba < info->track.End()) return info;
  }
  return std::nullopt;
}

std::optional<Disc::TrackInfo> Disc::FirstTrackOfSession(size_t session) const {
  size_t number = 1;
  for (size_t s = 0; s < sessions.size(); ++s) {
    if (s + 1 == session) return TrackByNumber(number);
    number += sessions[s].tracks.size();
  }
  // The session after the last recorded one, as ReportedSessions counts it, starts with the
  // invisible track.
  if (session == ReportedSessions()) return TrackByNumber(number);
  return std::nullopt;
}

Disc::Area Disc::Locate(uint32_t lba, const Track** track) const {
  if (lba >= Capacity()) return Area::Beyond;
  for (const Session& s : sessions) {
    for (const Track& t : s.tracks) {
      if (lba >= t.start && lba < t.End()) {
        if (track) *track = &t;
        return Area::Recorded;
      }
    }
  }
  // Blocks between recorded tracks are gaps. Past the recorded end they are blank only when the
  // disc is appendable.
  if (lba < RecordedEnd()) return Area::Gap;
  const auto next = NextWritable();
  return next && lba >= RecordedEnd() ? Area::Blank : Area::Beyond;
}

uint8_t Disc::LayerOf(uint32_t lba) const {
  return layers > 1 && lba >= layer0Size ? 1 : 0;
}

uint32_t Disc::Psn(uint32_t lba) const {
  const uint32_t start = physical.dataStart;
  if (LayerOf(lba) == 0) return start + lba;
  const uint32_t k = lba - layer0Size;
  if (!oppositeTrackPath) return start + k;
  // With dataStart 0x30000 and layer0Size 0x100000, the first layer-1 block (k = 0) gives
  // ~0x12FFFF & 0xFFFFFF = 0xED0000. The PSN rises as k grows.
  return ~(start + layer0Size - 1 - k) & 0xFFFFFF;
}

uint32_t Disc::DataEndPsn() const {
  // A closed disc's lead-in names the recorded end; the pre-groove of any other the whole disc.
  const bool recordedEnd = finalized && !sessions.empty() && !RandomWritable();
  const uint32_t end = recordedEnd ? RecordedEnd() : Capacity();
  // An end of 0 returns dataStart, which keeps end - 1 from wrapping.
  return end == 0 ? physical.dataStart : Psn(end - 1);
}

uint32_t Disc::Layer0EndPsn() const {
  return layers > 1 ? physical.dataStart + layer0Size - 1 : 0;
}

std::string CheckDisc(const Disc& disc) {
  const uint32_t capacity = disc.Capacity();
  uint32_t previousEnd = 0;
  size_t tracks = 0;
  for (size_t s = 0; s < disc.sessions.size(); ++s) {
    const Session& session = disc.sessions[s];
    if (session.tracks.empty()) return "session " + std::to_string(s + 1) + " has no tracks";
    if (!session.closed && s + 1 != disc.sessions.size()) {
      return "only the last session can be open";
    }
    for (const Track& t : session.tracks) {
      ++tracks;
      const std::string name = "track " + std::to_string(tracks);
      if (t.length == 0) return name + " is empty";
      if (t.start < previousEnd) return name + " overlaps the one before it";
      if (t.End() > capacity) return name + " ends beyond the capacity of the disc";
      if (t.open &&
          (&t != &session.tracks.back() || session.closed || s + 1 != disc.sessions.size())) {
        return name + " is open, and only the last track of an open session can be";
      }
      if (IsDvd(disc.media) && t.mode != TrackMode::Mode1) {
        return name + ": DVD tracks hold 2048-byte blocks (mode1)";
      }
      previousEnd = t.End();
    }
  }
  // Tracks are counted across every session first, so this is reported only after all of them
  // pass.
  if (tracks > 99) return "a disc holds at most 99 tracks";
  if (disc.atip && Traits(disc.media).groove != Groove::Atip) {
    return "only CD-R and CD-RW discs have ATIP";
  }
  if (disc.layers < 1 || disc.layers > 2) return "a DVD has one or two layers";
  // layer0Size must lie strictly between 0 and the capacity.
  if (disc.layers == 2 && (disc.layer0Size == 0 || disc.layer0Size >= capacity)) {
    return "layer0Size must lie inside the disc";
  }
  if (IsCd(disc.media) && disc.layers != 1) return "a CD has one layer";
  return std::string();
}

}  // namespace dorvex::vdrive
