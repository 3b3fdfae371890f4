#pragma once

#include <cstdint>

namespace dorvex {

// Per cent of the range from start to end that `position` has reached, 0.0 at the start and
// 100.0 at the end. Positions outside the range count as its nearest end; an empty range is
// 0.0.
double Progress(int64_t position, int64_t start, int64_t end);

}  // namespace dorvex
