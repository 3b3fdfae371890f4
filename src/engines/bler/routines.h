#pragma once

#include "engines/bler/bler_run.h"

// The error-rate scan routines; BlerThread picks one.
namespace dorvex {

// CD C1/C2 through the vendor counters (every drive kind but 2).
void RunCdVendorScan(BlerRun& run);
// CD C1/C2 through the status read (drive kind 2, DVD-ROM drives).
void RunCdStatusScan(BlerRun& run);
// DVD PI/PIF, single-layer or dual-layer (with the layer change).
void RunDvdScan(BlerRun& run, bool dualLayer);

// Whether the drive object has its data-in buffer.
bool HasDataBuffer(AtapiDevice& dev);

}  // namespace dorvex
