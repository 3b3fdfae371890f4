#pragma once

#include "engines/atip/atip_run.h"

// The ATIP/ADIP routines; AtipThread picks one from the disc kind and writeFirst.
namespace dorvex {

// Along the blank groove, in the drive's measuring mode.
void RunAtipScan(AtipRun& run);  // CD: a sample every 75 blocks
void RunAdipScan(AtipRun& run);  // DVD: a sample every 16 address units
// Writing the disc from its next writable address, with the counts taken while writing; the
// disc is closed on every way out once writing may have begun.
void RunAtipWriteScan(AtipRun& run);
void RunAdipWriteScan(AtipRun& run);

// Bounds of the wait for a valid groove position at the start of an ATIP scan cycle.
inline constexpr double kCycleStartWaitSeconds = 30.0;
inline constexpr uint64_t kCycleStartWaitPolls = 100'000;

}  // namespace dorvex
