#pragma once

#include "engines/frame/plain_targets.h"

namespace dorvex {

// The display fields of a scan (error rate or ATIP/ADIP) as text fields that remember what they
// were given: the command line reads them back to print, tests check them. Both parameter
// blocks name their display fields alike.
struct ScanFields {
  TextField current1, current2, average1, average2, total1, total2;
  TextField position, speed, speedKb, progress;

  // Points the parameter block's display fields at these.
  template <class Params>
  void Wire(Params& params) {
    params.currentDisplay1 = &current1;
    params.currentDisplay2 = &current2;
    params.averageDisplay1 = &average1;
    params.averageDisplay2 = &average2;
    params.totalDisplay1 = &total1;
    params.totalDisplay2 = &total2;
    params.positionDisplay = &position;
    params.speedDisplay = &speed;
    params.speedKbDisplay = &speedKb;
    params.progressDisplay = &progress;
  }
};

}  // namespace dorvex
