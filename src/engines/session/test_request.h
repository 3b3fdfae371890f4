#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engines/perf/perf_params.h"
#include "engines/range/range_text.h"

namespace dorvex {

// The three tests, one per page of the window.
enum class TestKind {
  kErrorRate,    // C1/C2 of a CD, PI/PIF of a DVD
  kGroove,       // ATIP errors of a CD, ADIP errors of a DVD
  kPerformance,  // transfer rate and seek times
};

// What a front end asks for: the test and the choices the user made for it.
struct TestRequest {
  TestKind kind = TestKind::kErrorRate;
  // The range; none measures the disc: its recorded size for an error-rate scan and for the
  // performance tests on a recorded disc, its raw size for a groove scan and for the
  // performance tests on a blank disc.
  std::optional<ScanRange> range;
  // Speed of the scans, as the speed list gives it (0 X, "Max", is the drive's maximum).
  ScanSpeedChoice speed{0.0f, "Max"};
  // ECC blocks per PI and per PIF sample of a DVD scan, 1 to 32767; equal sums put both
  // counts into one list.
  int64_t piSum = 8;
  int64_t pifSum = 1;
  // Groove scan: write the disc and take the counts while writing.
  bool writeFirst = false;
  // Performance tests: which, and whether the transfer rate is written (a blank disc is always
  // written) and with the drive's test write.
  PerfTestKind perfKind = PerfTestKind::kAll;
  bool writeTest = false;
  bool simulation = false;
};

}  // namespace dorvex
