#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engines/frame/sample_store.h"
#include "engines/frame/scan_sample.h"

namespace dorvex {

// A point of the transfer-rate curve: the rate in X and its label ("00", "01", ... on a CD,
// "0.00G", ... on a DVD).
struct RatePoint {
  double rate = 0.0;
  std::string label;
};

// The measurement of one test, owned by the test: its worker appends, every front end reads
// what has been published so far (while the test runs, or after), and the results outlive the
// test for as long as a front end keeps them. A new test gets new results.
struct TestResults {
  SampleStore<ScanSample> cdSamples;
  SampleStore<ScanSample> dvdSamples;  // PI and PIF share one interval
  SampleStore<ScanSample> piSamples;   // separate intervals
  SampleStore<ScanSample> pifSamples;
  SampleStore<ScanSample> atipSamples;
  SampleStore<RatePoint> ratePoints;
  // DVD error-count readings of a DVD scan.
  std::atomic<uint32_t> samplingCount{0};
};

}  // namespace dorvex
