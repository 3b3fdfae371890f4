// What the library does as the process ends: normally (exit, return from main) or through
// _exit, which programs that fork to burn often end their child with.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "virtual/preload/interpose.h"
#include "virtual/preload/readback.h"

namespace {

__attribute__((destructor)) void EndPreload() {
  dorvex::vdrive::preload::ReadBackAtExit();
}

[[noreturn]] void EndNow(const char* name, int status) {
  dorvex::vdrive::preload::ReadBackAtExit();
  auto* next = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_NEXT, name));
  if (next != nullptr) next(status);
  std::abort();
}

}  // namespace

DORVEX_EXPORT void _exit(int status) {
  EndNow("_exit", status);
}

DORVEX_EXPORT void _Exit(int status) {
  EndNow("_Exit", status);
}
