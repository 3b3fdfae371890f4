#pragma once

#include <cstdint>

#include "drive/kinds.h"

namespace dorvex {

// The running state of an ATIP/ADIP scan, the worker's own: its report calls turn it into the
// published figures, which front ends read on their own threads; the session reads the state
// itself only once the scan has ended.
struct AtipState {
  DiscKind discKind = DiscKind::kNoMedia;

  int32_t currentErrors = 0;
  int32_t currentContinuous = 0;
  double averageErrors = 0.0;
  double averageContinuous = 0.0;
  int64_t totalErrors = 0;
  int64_t totalContinuous = 0;
  // Errors x 100 / units of the current sample; 0 when the drive checked no units.
  double errorPercent = 0.0;
  int32_t units = 0;

  float speedKb = 0.0f;   // KB/s
  float progress = 0.0f;  // per cent
  int32_t position = 0;   // LBA (CD) or ADIP address (DVD)
  int32_t minute = 0;
  int32_t second = 0;
  int32_t frame = 0;

  // Back to the start of a scan; the disc kind stays.
  void Reset() {
    const DiscKind kind = discKind;
    *this = AtipState{};
    discKind = kind;
  }
};

}  // namespace dorvex
