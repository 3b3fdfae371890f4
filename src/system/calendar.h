#pragma once

#include <ctime>

namespace dorvex {

// The calendar time `t` in UTC (gmtime_r; gmtime_s on Windows).
std::tm UtcTime(std::time_t t);

}  // namespace dorvex
