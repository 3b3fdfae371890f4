/*
 * POSIX form: the C library's strerror text for an errno value.
 */
#include <cstring>

#include "system/error_text.h"

namespace dorvex {

std::string SystemErrorText(int error) {
  return std::strerror(error);
}

}  // namespace dorvex
