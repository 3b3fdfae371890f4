/*
 * Maps each kind of scan to the lists and sample fields that hold its two counts, as member
 * pointers, and names each count for display. ErrorRateSeries chooses by CD or DVD and by whether
 * PI and PIF share one interval; GrooveSeries always reads atipSamples.
 */
#include "engines/results/count_series.h"

namespace dorvex {

const char* CountName(CountKind kind, bool dvd) {
  switch (kind) {
    case CountKind::kC1:
      return "C1";
    case CountKind::kC2:
      return "C2";
    case CountKind::kPi:
      return "PI";
    case CountKind::kPif:
      return "PIF";
    case CountKind::kGrooveErrors:
      // One kind is named by the medium: ADER for a DVD, ATER for a CD.
      return dvd ? "ADER" : "ATER";
    case CountKind::kContinuousErrors:
      // Breaking out here makes "Cont." the name for continuous errors, and also for any value
      // outside the listed kinds.
      break;
  }
  return "Cont.";
}

SeriesPair ErrorRateSeries(ErrorRateLayout layout) {
  if (!layout.isDvd) {
    return {{CountKind::kC1, &TestResults::cdSamples, &ScanSample::count1},
            {CountKind::kC2, &TestResults::cdSamples, &ScanSample::count2}};
  }
  if (layout.sameSumInterval) {
    return {{CountKind::kPi, &TestResults::dvdSamples, &ScanSample::count1},
            {CountKind::kPif, &TestResults::dvdSamples, &ScanSample::count2}};
  }
  // Separate intervals: each list holds its sum in the first count.
  return {{CountKind::kPi, &TestResults::piSamples, &ScanSample::count1},
          {CountKind::kPif, &TestResults::pifSamples, &ScanSample::count1}};
}

SeriesPair GrooveSeries() {
  return {{CountKind::kGrooveErrors, &TestResults::atipSamples, &ScanSample::count1},
          {CountKind::kContinuousErrors, &TestResults::atipSamples, &ScanSample::count2}};
}

}  // namespace dorvex
