#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"
#include "engines/perf/formatting.h"
#include "engines/perf/write_sets.h"

// What the write tests (the write transfer rate and the ATIP/ADIP write-and-scan) share: where
// writing starts on a DVD and with which write parameters, and the closing of what was written.
namespace dorvex {

// The message of a write test that finds no next writable address (a closed or full disc).
inline constexpr const char* kNotWritableText = "No writable address, the disc is closed or full !";
// A DVD+RW that is not formatted and cannot be formatted.
inline constexpr const char* kUnformattedText = "Disc is unformatted!";

enum class DvdWritePrep {
  kReady,              // `start` and the write parameters are set
  kQuickGrowFailed,    // DVD-RW without a writable address: the quick grow failed
  kNoWritableAddress,  // still no next writable address
  kUnformatted,        // DVD+RW: the format failed
  kParametersFailed,   // the write parameters could not be set (`set` says which)
};

struct DvdWritePlan {
  DvdWritePrep result = DvdWritePrep::kReady;
  int64_t start = 0;  // the first block to write
  WriteSet set = WriteSet::kTrackAtOnce;
  bool formatted = false;  // a format was run and succeeded
};

// By disc kind: DVD-R and DVD-RW (a DVD-RW not formatted is quick-formatted first, whatever
// the result; without a writable address it gets a quick grow), incremental; DVD+RW (formatted
// when it is not), fixed packet from block 0; every other kind track at once from the next
// writable address. Test write follows `simulation`.
DvdWritePlan PrepareDvdWrite(AtapiDevice& dev, DiscKind discKind, bool simulation,
                             const std::atomic<bool>& stop, const StatusFunction& status);

// SYNCHRONIZE CACHE, CLOSE TRACK for each track from `firstTrack` to `lastTrack` (at most 99
// of them), then CLOSE SESSION.
void CloseTracksAndSession(AtapiDevice& dev, uint16_t firstTrack, uint16_t lastTrack);

}  // namespace dorvex
