#pragma once

#include <cstdint>

#include "engines/frame/test_params.h"

namespace dorvex {

// Which performance test runs; the values are the ones the window keeps between tests.
enum class PerfTestKind : int32_t {
  kAll = 0,         // transfer rate, then full, 1/3 and random seeks
  kOneThird = 2,    // 1/3 stroke seek
  kRandom = 4,      // random seek
  kFullStroke = 6,  // full stroke seek
  kLayerJump = 8,   // layer-to-layer random seek
  kTransferRate = 9,
  kAllSeeks = 11,  // full, 1/3, random and layer-to-layer
};

// The parameter block of PerfThread: transfer rate (read, or write with optional simulation)
// and seek times.
struct TestParams::Performance {
  // The drive; with none the thread does nothing.
  AtapiDevice* device = nullptr;
  // Measure the transfer rate by writing (a blank disc is always written).
  bool writeTest = false;
  // Write with the drive's test-write flag: nothing is recorded.
  bool simulation = false;
  PerfTestKind testKind = PerfTestKind::kAll;
  int32_t startLba = 0;
  // End of the range, a multiple of 32 less 32 (see PerfRangeEnd).
  int32_t endLba = 0;
  // Where the rate points go.
  TestResults* results = nullptr;
};

// The end a performance range runs to: down to a multiple of 32, then 32 less.
inline int64_t PerfRangeEnd(int64_t end) {
  return end - end % 32 - 32;
}

}  // namespace dorvex
