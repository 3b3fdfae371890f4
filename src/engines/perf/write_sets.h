#pragma once

#include "drive/atapi_device.h"

// The write parameter sets of the write tests: the write parameters page is read, the fields
// of the set are changed and it is written back.
namespace dorvex {

enum class WriteSet {
  kTrackAtOnce,        // CD-R/RW and DVD+R: preset 7 (write type 1, data block type 10)
  kIncremental,        // DVD-R/RW: preset 12 (write type 0, link size 16, LS_V)
  kFixedPacket,        // DVD+RW: the values of preset 0 (FP, session format 20h)
  kFormatPreparation,  // before a DVD+RW format: the values of preset 1 with packet size 0
};

// Test write follows `simulation`, except for the format preparation, which never simulates.
// Pause length 150 and packet size 32 (0 for the format preparation).
bool SetWriteSet(AtapiDevice& dev, WriteSet set, bool simulation);

}  // namespace dorvex
