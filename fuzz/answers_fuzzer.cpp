// libFuzzer entry: drive answers are untrusted input (a USB device can send anything).
#include "answer_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvex::fuzz::ReplayAnswers(data, size);
  return 0;
}
