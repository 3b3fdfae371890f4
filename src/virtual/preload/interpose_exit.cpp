// What the library does as the process ends.
#include "virtual/preload/readback.h"

namespace {

__attribute__((destructor)) void EndPreload() {
  dorvex::vdrive::preload::ReadBackAtExit();
}

}  // namespace
