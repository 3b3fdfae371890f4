#pragma once

#include <cstdint>

#include "engines/frame/report_targets.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// Which performance test runs.
namespace perf {
inline constexpr int32_t kAll = 0;         // transfer rate, then full, 1/3 and random seeks
inline constexpr int32_t kOneThird = 2;    // 1/3 stroke seek
inline constexpr int32_t kRandom = 4;      // random seek
inline constexpr int32_t kFullStroke = 6;  // full stroke seek
inline constexpr int32_t kLayerJump = 8;   // layer-to-layer random seek
inline constexpr int32_t kTransferRate = 9;
inline constexpr int32_t kAllSeeks = 11;  // full, 1/3, random and layer-to-layer
}  // namespace perf

// The parameter block of PerfThread: transfer rate (read, or write with optional simulation)
// and seek times. Targets are not owned and may be null.
struct TestParams::Performance {
  // The drive; with none the thread does nothing.
  AtapiDevice* device = nullptr;
  // The disc is a DVD; kept for the front end, the thread asks the disc kind itself.
  bool isDvd = false;
  // Measure the transfer rate by writing (a blank disc is always written).
  bool writeTest = false;
  // Write with the drive's test-write flag: nothing is recorded.
  bool simulation = false;
  int32_t testKind = perf::kAll;
  int32_t startLba = 0;
  // End of the range, a multiple of 32 less 32 (the front end lowers it).
  int32_t endLba = 0;

  DisplayField* progressDisplay = nullptr;
  ChartSeries* series = nullptr;             // the transfer-rate curve
  DisplayField* startRateDisplay = nullptr;  // X
  DisplayField* currentRateDisplay = nullptr;
  DisplayField* endRateDisplay = nullptr;
  DisplayField* averageRateDisplay = nullptr;
  DisplayField* randomMaxDisplay = nullptr;  // ms
  DisplayField* randomAvgDisplay = nullptr;
  DisplayField* oneThirdMaxDisplay = nullptr;
  DisplayField* oneThirdAvgDisplay = nullptr;
  DisplayField* fullMaxDisplay = nullptr;
  DisplayField* fullAvgDisplay = nullptr;
  DisplayField* ltlMaxDisplay = nullptr;
  DisplayField* ltlAvgDisplay = nullptr;
  Colour color = 0;  // rate curve points
  StatusBar* statusBar = nullptr;
};

// The end a performance range runs to: down to a multiple of 32, then 32 less.
inline int64_t PerfRangeEnd(int64_t end) {
  return end - end % 32 - 32;
}

}  // namespace dorvex
