#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::fuzz {

// Reads `data` as a scan journal: the first byte sets the size of the pieces the bytes arrive
// in (so records and lines fall across the reader's refills), the rest is the journal.
void ReplayJournal(const uint8_t* data, size_t size);

}  // namespace dorvex::fuzz
