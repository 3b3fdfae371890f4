#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::fuzz {

// Reads `data` as the texts a user gives a scan: a range, one address and a speed.
void ReplayRangeText(const uint8_t* data, size_t size);

}  // namespace dorvex::fuzz
