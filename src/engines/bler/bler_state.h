#pragma once

#include <cstdint>

#include "drive/kinds.h"
#include "engines/bler/session_table.h"
#include "engines/frame/refresh.h"

namespace dorvex {

// The running state of an error-rate scan, the worker's own: its report calls turn it into the
// published figures, which front ends read on their own threads; the session reads the state
// itself only once the scan has ended.
struct BlerState {
  DiscKind discKind = DiscKind::kNoMedia;
  DriveKind driveKind = DriveKind::kUnknown;
  SessionTable sessions;

  int32_t currentC1 = 0;
  int32_t currentC2 = 0;
  double averageC1 = 0.0;
  double averageC2 = 0.0;
  int64_t totalC1 = 0;
  int64_t totalC2 = 0;

  int32_t currentPi = 0;
  int32_t currentPif = 0;
  double averagePi = 0.0;
  double averagePif = 0.0;
  int64_t totalPi = 0;
  int64_t totalPif = 0;

  float speedKb = 0.0f;   // KB/s
  float progress = 0.0f;  // per cent
  int32_t position = 0;   // LBA
  int32_t minute = 0;
  int32_t second = 0;
  int32_t frame = 0;

  // DVD display refresh: combined samples, PI samples, PIF samples.
  RefreshCounter combinedRefresh;
  RefreshCounter piRefresh;
  RefreshCounter pifRefresh;

  // Back to the start of a scan (the kinds stay); the refresh intervals start from the base of 5.
  void Reset(int piSumSeparate, int pifSum) {
    const DiscKind disc = discKind;
    const DriveKind drive = driveKind;
    *this = BlerState{};
    discKind = disc;
    driveKind = drive;
    combinedRefresh.interval = kInitialRefreshBase;
    piRefresh.interval = RefreshInterval(piSumSeparate, kInitialRefreshBase);
    pifRefresh.interval = RefreshInterval(pifSum, kInitialRefreshBase);
  }
};

}  // namespace dorvex
