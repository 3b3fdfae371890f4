#pragma once

#include <cstdint>

#include "drive/kinds.h"

namespace dorvex {

// The running state of the performance tests, the worker's own: its report calls turn it into
// the published figures, which front ends read on their own threads.
struct PerfState {
  DiscKind discKind = DiscKind::kNoMedia;

  // Transfer rate, in X.
  double startRate = 0.0;
  double currentRate = 0.0;
  double endRate = 0.0;  // the last measured rate
  double averageRate = 0.0;
  double maxRate = 0.0;
  int32_t points = 0;  // points after the start point
  double rateSum = 0.0;
  double positionGb = 0.0;  // the label of a DVD point

  // Seek tests, in ms. The random and the layer-to-layer test share their fields.
  float fullAverage = 0.0f;
  float fullMaximum = 0.0f;
  float oneThirdAverage = 0.0f;
  float oneThirdMaximum = 0.0f;
  float randomAverage = 0.0f;
  float randomMaximum = 0.0f;

  float progress = 0.0f;
  int64_t lastRandomTarget = 0;

  void ClearRate() {
    startRate = currentRate = endRate = averageRate = maxRate = 0.0;
    points = 0;
    rateSum = 0.0;
    positionGb = 0.0;
    progress = 0.0f;
  }
  void ClearAll() {
    const DiscKind kind = discKind;
    *this = PerfState{};
    discKind = kind;
  }
};

}  // namespace dorvex
