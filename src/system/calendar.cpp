/*
 * Converts a time_t to broken-down UTC with the platform's reentrant gmtime.
 */
#include "system/calendar.h"

namespace dorvex {

std::tm UtcTime(std::time_t t) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  return utc;
}

}  // namespace dorvex
