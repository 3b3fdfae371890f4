#pragma once

#include <cstdint>

#include "engines/frame/sample_store.h"
#include "engines/frame/scan_sample.h"
#include "engines/frame/test_results.h"

// Where each count of a scan is held. A sample's counts mean what the list that holds it says
// (scan_sample.h): the PIF of a DVD scan is the second count of dvdSamples when PI and PIF share
// one interval, and the first count of pifSamples when they do not. Every reader of a count
// asks here rather than deciding again.
namespace dorvex {

// Which lists an error-rate scan filled.
struct ErrorRateLayout {
  bool isDvd = false;
  // PI and PIF share one interval (dvdSamples); otherwise piSamples and pifSamples.
  bool sameSumInterval = true;
};

// The counts the scans measure.
enum class CountKind : uint8_t {
  kC1,
  kC2,
  kPi,
  kPif,
  kGrooveErrors,      // ATIP/ADIP errors; shown as a percentage of the units checked
  kContinuousErrors,  // ATIP/ADIP continuous errors
};

// "C1", "C2", "PI", "PIF", "ATER" or "ADER" (CD or DVD groove errors), "Cont.".
const char* CountName(CountKind kind, bool dvd = false);

// One count of a scan: the list that holds its samples and the field of each sample.
struct CountSeries {
  CountKind kind = CountKind::kC1;
  SampleStore<ScanSample> TestResults::*list = &TestResults::cdSamples;
  int32_t ScanSample::*count = &ScanSample::count1;

  const SampleStore<ScanSample>& Samples(const TestResults& results) const { return results.*list; }
  // The count of one of its samples.
  int32_t Of(const ScanSample& sample) const { return sample.*count; }
};

// The two counts a scan page shows: C1 and C2, PI and PIF, or the groove errors and the
// continuous errors.
struct SeriesPair {
  CountSeries first;
  CountSeries second;
  // Both counts are held by one list (a CD, a DVD with one interval, a groove scan).
  bool OneList() const { return first.list == second.list; }
};

// The counts of an error-rate scan in the lists its layout filled.
SeriesPair ErrorRateSeries(ErrorRateLayout layout);
// The counts of an ATIP/ADIP scan (atipSamples: errors, continuous errors, units).
SeriesPair GrooveSeries();

}  // namespace dorvex
