#pragma once

#include <cstdint>

#include "engines/frame/test_results.h"

namespace dorvex {

class AtapiDevice;

// The parameter block of a test thread, one layout per thread class. The test session fills
// the block it needs and hands it to the thread, which works on its own copy. The results are
// not owned: they must outlive the thread.
struct TestParams {
  struct ErrorRate;    // BlerThread: CD C1/C2 and DVD PI/PIF scans
  struct Atip;         // AtipThread: ATIP/ADIP scans
  struct Performance;  // PerfThread: transfer rate and seek times
};

struct TestParams::ErrorRate {
  // The drive; with none the thread does nothing.
  AtapiDevice* device = nullptr;
  int32_t startLba = 0;
  int32_t endLba = 0;
  // Scan speed in X; 0 is the drive's maximum.
  float speed = 0.0f;
  // ECC blocks per DVD sample: piSum when PI and PIF share one interval (piSumSeparate equal
  // to pifSum), otherwise piSumSeparate per PI sample and pifSum per PIF sample. 1 to 32767.
  int16_t piSum = 8;
  int16_t piSumSeparate = 8;
  int16_t pifSum = 1;
  // Where the samples go (cdSamples, dvdSamples, piSamples, pifSamples) and the DVD sampling
  // count, which the DVD scans count up.
  TestResults* results = nullptr;
};

}  // namespace dorvex
