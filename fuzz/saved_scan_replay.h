#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::fuzz {

// Reads `data` as a saved scan: the first byte picks the file's name (a plain CSV, a PI_ or a
// PO_ file), the rest is the file.
void ReplaySavedScan(const uint8_t* data, size_t size);

}  // namespace dorvex::fuzz
