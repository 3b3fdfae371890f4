// libFuzzer entry: saved scans are files a user picks for compare and the overlay.
#include "saved_scan_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvex::fuzz::ReplaySavedScan(data, size);
  return 0;
}
