// libFuzzer entry: journals are files anyone may put in the state folder.
#include "journal_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvex::fuzz::ReplayJournal(data, size);
  return 0;
}
