// libFuzzer entry: profiles are untrusted input (a user may point at any file).
#include "profile_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvex::fuzz::ReplayProfile(data, size);
  return 0;
}
