// libFuzzer entry: a host program may pass the preload library any ioctl structure.
#include "ioctl_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvex::fuzz::ReplayIoctls(data, size);
  return 0;
}
