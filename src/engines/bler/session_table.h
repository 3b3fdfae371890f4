#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "drive/atapi_device.h"

namespace dorvex {

// The recorded sessions of a CD, so a scan can skip the unrecorded space between them.
struct SessionRange {
  int32_t startLba = 0;
  int32_t endLba = 0;  // the first block of the session's lead-out
};

class SessionTable {
 public:
  static constexpr size_t kMaxSessions = 100;

  SessionTable() = default;
  // Keeps at most kMaxSessions.
  explicit SessionTable(std::vector<SessionRange> sessions);

  size_t Count() const { return sessions_.size(); }
  const std::vector<SessionRange>& Sessions() const { return sessions_; }

  // True when `lba` lies in a session; every position counts as inside with fewer than two.
  bool InSession(int64_t lba) const;
  // 1-based index of the session holding `lba`, 0 for none.
  size_t IndexOf(int64_t lba) const;
  // Start of session k (1-based), 0 when there is no such session.
  int32_t StartOf(size_t k) const;
  // Where a scan that should start at `startLba` starts: `startLba` when it lies in a session;
  // in a gap, the start of the session after it; otherwise (beyond the last session) 0.
  int32_t AdjustStart(int32_t startLba) const;

 private:
  std::vector<SessionRange> sessions_;
};

// One descriptor of the full TOC.
struct FullTocEntry {
  uint8_t session = 0;
  uint8_t point = 0;
  int32_t time = 0;   // MIN:SEC:FRAME as an LBA
  int32_t ptime = 0;  // PMIN:PSEC:PFRAME as an LBA
};
// The descriptors of a full TOC answer (READ TOC/PMA/ATIP format 2, MSF) that both its data
// length and the transferred bytes hold.
std::vector<FullTocEntry> DecodeFullToc(std::span<const uint8_t> answer);

// The sessions of `count` complete sessions from the full TOC. Session k starts at its first
// track (point 99h or below); it ends where its lead-out begins: the next program area (point
// B0h) less the lead-out and lead-in before it (11250 blocks after session 1, 6750 after later
// ones), or, for the last session of a closed disc, which has no B0h point, the lead-out start
// of point A2h. A session the TOC does not describe starts at 0 and ends at its start.
std::vector<SessionRange> SessionsFromToc(std::span<const FullTocEntry> toc, size_t count);

// Reads the table from the drive: WaitReady (60 s), the session count (less an open last
// session) and, with two or more, the full TOC. Empty when the drive does not become ready
// (or `stop` is set while it waits).
SessionTable BuildSessionTable(AtapiDevice& dev, const std::atomic<bool>* stop = nullptr);

}  // namespace dorvex
