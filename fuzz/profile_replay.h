#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::fuzz {

// Reads `data` as a JSON profile; when it is accepted, a virtual drive starts from it and
// answers the identification queries, reads at the disc's edges and a few polls of the
// vendor error counters.
void ReplayProfile(const uint8_t* data, size_t size);

}  // namespace dorvex::fuzz
