#pragma once

#include <cstdint>

#include "engines/frame/scan_sample.h"

namespace dorvex {

// The sample lists of the tests, owned by whoever shows the results (the window or the command
// line). While a test runs its worker appends to them; the owner reads them only inside report
// calls (which run while the worker waits) or after the test has completed.
struct ScanResults {
  SampleList cdSamples;
  SampleList dvdSamples;
  SampleList piSamples;
  SampleList pifSamples;
  SampleList atipSamples;
  // DVD error-count readings of the last DVD scan.
  uint32_t samplingCount = 0;

  // Empties the four error-rate lists before a new error-rate scan.
  void ClearErrorRate() {
    cdSamples.clear();
    dvdSamples.clear();
    piSamples.clear();
    pifSamples.clear();
    samplingCount = 0;
  }
};

}  // namespace dorvex
