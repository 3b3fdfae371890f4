#pragma once

#include "engines/frame/plain_targets.h"
#include "engines/perf/perf_params.h"

namespace dorvex {

// The display fields of the performance tests as text fields that remember what they were
// given: the command line reads them back to print, tests check them.
struct PerfFields {
  TextField progress, startRate, currentRate, endRate, averageRate;
  TextField randomMax, randomAvg, thirdMax, thirdAvg, fullMax, fullAvg, ltlMax, ltlAvg;

  // Points the parameter block's display fields at these.
  void Wire(TestParams::Performance& p) {
    p.progressDisplay = &progress;
    p.startRateDisplay = &startRate;
    p.currentRateDisplay = &currentRate;
    p.endRateDisplay = &endRate;
    p.averageRateDisplay = &averageRate;
    p.randomMaxDisplay = &randomMax;
    p.randomAvgDisplay = &randomAvg;
    p.oneThirdMaxDisplay = &thirdMax;
    p.oneThirdAvgDisplay = &thirdAvg;
    p.fullMaxDisplay = &fullMax;
    p.fullAvgDisplay = &fullAvg;
    p.ltlMaxDisplay = &ltlMax;
    p.ltlAvgDisplay = &ltlAvg;
  }
};

}  // namespace dorvex
