#pragma once

#include <cerrno>

// What the interposed C library functions share.
#define DORVEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace dorvex::vdrive::preload {

// The C library's way of failing: -1 with errno set from a negative error.
inline int Fail(int negativeError) {
  errno = -negativeError;
  return -1;
}

// The C library's way of returning a result that is -errno on failure.
template <typename T>
T Result(T value) {
  if (value < 0) {
    errno = static_cast<int>(-value);
    return -1;
  }
  return value;
}

}  // namespace dorvex::vdrive::preload
