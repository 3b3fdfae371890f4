#include "system/console.h"

#ifdef _WIN32
#include <io.h>
#define DORVEX_ISATTY _isatty
#else
#include <unistd.h>
#define DORVEX_ISATTY isatty
#endif

namespace dorvex {

bool StdinIsTerminal() {
  return DORVEX_ISATTY(0) != 0;
}

bool StderrIsTerminal() {
  return DORVEX_ISATTY(2) != 0;
}

}  // namespace dorvex
