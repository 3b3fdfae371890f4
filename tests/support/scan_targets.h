#pragma once

// The report targets of a scan test (error rate or ATIP/ADIP), all of them recording.

#include "engines/frame/plain_targets.h"
#include "engines/frame/scan_fields.h"
#include "engines/frame/scan_results.h"

namespace dorvex::testing {

// The display fields (current1, ..., progress), the samples, both chart series and the status
// texts.
struct ScanTargets : ScanFields {
  ScanResults results;
  RecordedSeries series1, series2;
  RecordedStatus status;

  // Points the parameter block at these, with real-time charts in colours 1 and 2.
  template <class Params>
  void WireTargets(Params& params) {
    Wire(params);
    params.series1 = &series1;
    params.series2 = &series2;
    params.results = &results;
    params.statusBar = &status;
    params.realtimeChart = true;
    params.color1 = 1;
    params.color2 = 2;
  }
};

}  // namespace dorvex::testing
