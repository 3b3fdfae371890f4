#pragma once

#include <cstdint>

#include "engines/frame/test_params.h"

namespace dorvex {

// The parameter block of AtipThread: the ATIP (CD) or ADIP (DVD) error scan of a recordable
// disc, read along the blank groove or taken while the disc is written.
struct TestParams::Atip {
  // The drive; with none the thread does nothing.
  AtapiDevice* device = nullptr;
  // Write the disc from its next writable address and take the counts while writing.
  bool writeFirst = false;
  int32_t startLba = 0;
  int32_t endLba = 0;
  // Scan speed in X; 0 is the drive's maximum.
  float speed = 0.0f;
  // Where the samples go (atipSamples).
  TestResults* results = nullptr;
};

}  // namespace dorvex
