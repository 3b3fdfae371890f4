#pragma once

#include <cstdint>

#include "engines/frame/report_targets.h"
#include "engines/frame/scan_results.h"

namespace dorvex {

class AtapiDevice;

// The parameter block of a test thread, one layout per thread class. The front end fills the
// block it needs and hands it to the thread, which works on its own copy. Display fields,
// series, the results and the status bar are not owned: they must outlive the thread. Any of
// them may be null; the test then leaves that target alone.
struct TestParams {
  struct ErrorRate;    // BlerThread: CD C1/C2 and DVD PI/PIF scans
  struct Atip;         // AtipThread: ATIP/ADIP scans
  struct Performance;  // PerfThread: transfer rate and seek times
};

struct TestParams::ErrorRate {
  // The drive; with none the thread does nothing.
  AtapiDevice* device = nullptr;
  // The disc is a DVD; kept for the front end, the thread asks the disc kind itself.
  bool isDvd = false;
  // Append each sample to the chart series while scanning.
  bool realtimeChart = false;
  int32_t startLba = 0;
  int32_t endLba = 0;
  // Scan speed in X; 0 is the drive's maximum.
  float speed = 0.0f;
  // ECC blocks per DVD sample: piSum when PI and PIF share one interval (piSumSeparate equal
  // to pifSum), otherwise piSumSeparate per PI sample and pifSum per PIF sample. 1 to 32767.
  int16_t piSum = 8;
  int16_t piSumSeparate = 8;
  int16_t pifSum = 1;

  DisplayField* currentDisplay1 = nullptr;  // current C1 (PI)
  DisplayField* currentDisplay2 = nullptr;  // current C2 (PIF)
  DisplayField* averageDisplay1 = nullptr;
  DisplayField* averageDisplay2 = nullptr;
  DisplayField* totalDisplay1 = nullptr;
  DisplayField* totalDisplay2 = nullptr;
  DisplayField* positionDisplay = nullptr;
  DisplayField* speedDisplay = nullptr;    // X
  DisplayField* speedKbDisplay = nullptr;  // KB/s; the scans leave it alone
  DisplayField* progressDisplay = nullptr;
  ChartSeries* series1 = nullptr;  // C1 (PI)
  ChartSeries* series2 = nullptr;  // C2 (PIF)
  // Where the samples go (cdSamples, dvdSamples, piSamples, pifSamples) and the DVD sampling
  // count, which the DVD scans set to 0 and count up.
  ScanResults* results = nullptr;
  Colour color1 = 0;
  Colour color2 = 0;
  Colour errorColor = 0;
  StatusBar* statusBar = nullptr;
};

}  // namespace dorvex
