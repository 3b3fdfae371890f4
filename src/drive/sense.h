#pragma once

#include <cstdint>
#include <span>

namespace dorvex {

struct Sense {
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  bool operator==(const Sense&) const = default;
};

// Decodes sense data of either format (fixed 70h/71h, descriptor 72h/73h), reading only the
// bytes given. Anything else, or too few bytes, decodes as {0, 0, 0}.
Sense DecodeSense(std::span<const uint8_t> data);

// Fixed-format sense data (18 bytes) for a key/ASC/ASCQ, as drives send it.
void EncodeFixedSense(const Sense& sense, std::span<uint8_t> out);

}  // namespace dorvex
