/*
 * Chooses where and how a DVD write starts and closes what was written. PrepareDvdWrite branches
 * on the disc kind: it formats a rewritable disc when needed, finds the first block, then sets the
 * write parameters last. The plan names the first step that failed. CloseTracksAndSession flushes
 * the drive's cache before closing the tracks and then the session.
 */
#include "engines/perf/disc_writing.h"

#include "drive/commands/mmc.h"
#include "drive/commands/quick_format.h"
#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"

namespace dorvex {

namespace {

// Tracks of one session that a closing walks at most: the drive names the range, and a
// session of a DVD or CD holds no more tracks than a disc may.
constexpr uint32_t kMaxTracksClosed = 99;

}  // namespace

DvdWritePlan PrepareDvdWrite(AtapiDevice& dev, DiscKind discKind, bool simulation,
                             const std::atomic<bool>& stop, const StatusFunction& status) {
  DvdWritePlan plan;
  if (discKind == DiscKind::kDvdMinusR || discKind == DiscKind::kDvdMinusRw) {
    const bool rewritable = discKind == DiscKind::kDvdMinusRw;
    // The quick format's result is not checked here; whether a next writable address exists
    // afterwards decides.
    if (rewritable && !Formatted(dev, discKind)) QuickFormatDvdMinusRw(dev, stop, status);
    plan.start = NextWritable(dev);
    // A negative start means the drive named no next writable address.
    if (plan.start < 0 && rewritable) {
      if (!QuickFormatDvdRw(dev)) {
        plan.result = DvdWritePrep::kQuickGrowFailed;
        return plan;
      }
      plan.start = NextWritable(dev);
    }
    if (plan.start < 0) {
      plan.result = DvdWritePrep::kNoWritableAddress;
      return plan;
    }
    plan.set = WriteSet::kIncremental;
  } else if (discKind == DiscKind::kDvdPlusRw) {
    if (!Formatted(dev, discKind)) {
      if (!FullFormatDvdPlusRw(dev, stop, status)) {
        plan.result = DvdWritePrep::kUnformatted;
        return plan;
      }
      plan.formatted = true;
    }
    plan.set = WriteSet::kFixedPacket;
    // A formatted DVD+RW is written from block 0, with no next writable address asked for.
    plan.start = 0;
  } else {
    plan.start = NextWritable(dev);
    if (plan.start < 0) {
      plan.result = DvdWritePrep::kNoWritableAddress;
      return plan;
    }
    plan.set = WriteSet::kTrackAtOnce;
  }
  // On failure, start and set keep their values, so the caller can report which parameters failed.
  if (!SetWriteSet(dev, plan.set, simulation)) plan.result = DvdWritePrep::kParametersFailed;
  return plan;
}

void CloseTracksAndSession(AtapiDevice& dev, uint16_t firstTrack, uint16_t lastTrack) {
  // Flushing first makes the drive write buffered data before any track is closed.
  SynchronizeCache(dev, 0, 0, 0, 0);
  uint32_t closed = 0;
  // Counting in 32 bits lets track pass 65535 without wrapping. With firstTrack 1 and lastTrack
  // 150, tracks 1 to 99 are closed. When firstTrack is above lastTrack, only the session is
  // closed.
  for (uint32_t track = firstTrack; track <= lastTrack && closed < kMaxTracksClosed;
       ++track, ++closed) {
    CloseTrackSession(dev, {.track = 1, .trackNumber = static_cast<uint16_t>(track)});
  }
  CloseTrackSession(dev, {.session = 1});
}

}  // namespace dorvex
