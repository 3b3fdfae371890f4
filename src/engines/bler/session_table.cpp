/*
 * Builds the table of recorded CD sessions that a scan uses to skip the gaps between them, and
 * answers lookups on it. BuildSessionTable waits for the drive and counts the complete sessions.
 * Only with two or more does it read the full TOC: DecodeFullToc turns the raw answer into
 * entries, and SessionsFromToc turns those into one range per session, in session order.
 * SessionTable's lookups walk the ranges one by one; with fewer than two sessions, every position
 * counts as inside.
 */
#include "engines/bler/session_table.h"

#include <algorithm>

#include "drive/commands/mmc.h"
#include "drive/identify/disc_state.h"
#include "drive/identify/time_math.h"

namespace dorvex {

namespace {

constexpr uint8_t kLastTrackPoint = 0x99;
constexpr uint8_t kLeadOutPoint = 0xA2;
constexpr uint8_t kNextSessionPoint = 0xB0;
constexpr int32_t kFirstSessionGap = 11250;
constexpr int32_t kLaterSessionGap = 6750;
constexpr size_t kTocHeader = 4;
constexpr size_t kTocEntrySize = 11;

}  // namespace

SessionTable::SessionTable(std::vector<SessionRange> sessions) : sessions_(std::move(sessions)) {
  if (sessions_.size() > kMaxSessions) sessions_.resize(kMaxSessions);
}

bool SessionTable::InSession(int64_t lba) const {
  if (sessions_.size() < 2) return true;
  return IndexOf(lba) != 0;
}

size_t SessionTable::IndexOf(int64_t lba) const {
  for (size_t i = 0; i < sessions_.size(); ++i) {
    // Both ends are inclusive and the first matching range wins. The result is 1-based so that 0
    // can mean none. With ranges 0..1000 and 12250..20000, LBA 5000 gives 0 and LBA 12250 gives 2.
    if (sessions_[i].startLba <= lba && lba <= sessions_[i].endLba) return i + 1;
  }
  return 0;
}

int32_t SessionTable::StartOf(size_t k) const {
  return k >= 1 && k <= sessions_.size() ? sessions_[k - 1].startLba : 0;
}

int32_t SessionTable::AdjustStart(int32_t startLba) const {
  if (InSession(startLba)) return startLba;
  for (size_t k = 1; k < sessions_.size(); ++k) {
    // With session 1 ending at 1000 and session 2 starting at 12250, a start of 5000 moves to
    // 12250.
    if (sessions_[k - 1].endLba <= startLba && startLba <= sessions_[k].startLba) {
      return sessions_[k].startLba;
    }
  }
  // Also reached for a start before the first session.
  return 0;
}

// Full TOC: bytes 0-1 data length; from byte 4 descriptors of 11 bytes: session, ADR/control,
// TNO, POINT, MIN, SEC, FRAME, zero, PMIN, PSEC, PFRAME.
std::vector<FullTocEntry> DecodeFullToc(std::span<const uint8_t> answer) {
  std::vector<FullTocEntry> entries;
  if (answer.size() < kTocHeader) return entries;
  // The big-endian length counts the bytes after the length field itself, hence the 2 taken off
  // below. For example, 0x0018 leaves (24 - 2) / 11 = 2 descriptors.
  const size_t length = static_cast<size_t>(answer[0]) << 8 | answer[1];
  if (length < 2) return entries;
  const size_t count =
      std::min((length - 2) / kTocEntrySize, (answer.size() - kTocHeader) / kTocEntrySize);
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* d = answer.data() + kTocHeader + i * kTocEntrySize;
    // Only session, POINT and the two times are kept; ADR/control, TNO and the zero byte are
    // dropped.
    entries.push_back({d[0], d[3], MsfToLba(d[4], d[5], d[6]), MsfToLba(d[8], d[9], d[10])});
  }
  return entries;
}

std::vector<SessionRange> SessionsFromToc(std::span<const FullTocEntry> toc, size_t count) {
  count = std::min(count, SessionTable::kMaxSessions);
  std::vector<SessionRange> sessions(count);
  for (size_t k = 1; k <= count; ++k) {
    bool haveStart = false, haveEnd = false;
    int32_t leadOut = 0;
    bool haveLeadOut = false;
    SessionRange& s = sessions[k - 1];
    for (const FullTocEntry& e : toc) {
      if (e.session != k) continue;
      // The first descriptor in TOC order with a track point sets the start, from its
      // PMIN:PSEC:PFRAME.
      if (!haveStart && e.point <= kLastTrackPoint) {
        s.startLba = e.ptime;
        haveStart = true;
      } else if (!haveEnd && e.point == kNextSessionPoint) {
        // A session 1 whose B0h time is 20000 ends at 20000 - 11250 = 8750.
        s.endLba = e.time - (k == 1 ? kFirstSessionGap : kLaterSessionGap);
        haveEnd = true;
      } else if (!haveLeadOut && e.point == kLeadOutPoint) {
        leadOut = e.ptime;
        haveLeadOut = true;
      }
    }
    // A session with no B0h point that is not the last, or that has no A2h point, gets a range of
    // one block at its start.
    if (!haveEnd) s.endLba = haveLeadOut && k == count ? leadOut : s.startLba;
  }
  return sessions;
}

SessionTable BuildSessionTable(AtapiDevice& dev, const std::atomic<bool>* stop) {
  // A default table has no sessions, so every position counts as inside.
  if (!dev.WaitReady(60, stop)) return {};
  int count = SessionCount(dev);
  if (!LastSessionComplete(dev)) --count;
  // Keeps the count from going negative: 0 sessions with an open last one gives -1, which becomes
  // 0.
  count = std::clamp(count, 0, static_cast<int>(SessionTable::kMaxSessions));
  if (count < 2) return SessionTable(std::vector<SessionRange>(static_cast<size_t>(count)));
  std::vector<FullTocEntry> toc;
  // On a failed read the TOC stays empty, so every session becomes 0..0.
  if (ReadTocPmaAtip(dev, {.msf = 1, .format = kTocFormatFullToc, .allocation = 0x7FFF}))
    toc = DecodeFullToc(dev.Received());
  return SessionTable(SessionsFromToc(toc, static_cast<size_t>(count)));
}

}  // namespace dorvex
