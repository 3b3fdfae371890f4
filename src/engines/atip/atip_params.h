#pragma once

#include <cstdint>

#include "engines/frame/report_targets.h"
#include "engines/frame/scan_results.h"
#include "engines/frame/test_params.h"

namespace dorvex {

// The parameter block of AtipThread: the ATIP (CD) or ADIP (DVD) error scan of a recordable
// disc, read along the blank groove or taken while the disc is written. Targets are not owned
// and may be null, as for the error-rate block.
struct TestParams::Atip {
  // The drive; with none the thread does nothing.
  AtapiDevice* device = nullptr;
  // The disc is a DVD; kept for the front end, the thread asks the disc kind itself.
  bool isDvd = false;
  // Append each sample to the chart series while scanning.
  bool realtimeChart = false;
  // Write the disc from its next writable address and take the counts while writing.
  bool writeFirst = false;
  int32_t startLba = 0;
  int32_t endLba = 0;
  // Scan speed in X; 0 is the drive's maximum.
  float speed = 0.0f;

  DisplayField* currentDisplay1 = nullptr;  // error percentage of the last sample
  DisplayField* currentDisplay2 = nullptr;  // continuous errors of the last sample
  DisplayField* averageDisplay1 = nullptr;
  DisplayField* averageDisplay2 = nullptr;
  DisplayField* totalDisplay1 = nullptr;
  DisplayField* totalDisplay2 = nullptr;
  DisplayField* positionDisplay = nullptr;
  DisplayField* speedDisplay = nullptr;    // X
  DisplayField* speedKbDisplay = nullptr;  // KB/s; the scans leave it alone
  DisplayField* progressDisplay = nullptr;
  ChartSeries* series1 = nullptr;  // error percentage
  ChartSeries* series2 = nullptr;  // continuous errors
  // Where the samples go (atipSamples).
  ScanResults* results = nullptr;
  Colour color1 = 0;
  Colour color2 = 0;
  Colour errorColor = 0;  // kept for the front end
  StatusBar* statusBar = nullptr;
};

}  // namespace dorvex
