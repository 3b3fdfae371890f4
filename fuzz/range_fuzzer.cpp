// libFuzzer entry: the range and speed texts come straight from the user.
#include "range_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvex::fuzz::ReplayRangeText(data, size);
  return 0;
}
