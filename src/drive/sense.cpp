#include "drive/sense.h"

#include <algorithm>

namespace dorvex {

Sense DecodeSense(std::span<const uint8_t> data) {
  if (data.empty()) return {};
  const uint8_t code = data[0] & 0x7F;
  Sense sense;
  if (code == 0x70 || code == 0x71) {
    // Fixed: byte 2 bits 0-3 key; byte 12 ASC; byte 13 ASCQ.
    if (data.size() > 2) sense.key = data[2] & 0x0F;
    if (data.size() > 12) sense.asc = data[12];
    if (data.size() > 13) sense.ascq = data[13];
  } else if (code == 0x72 || code == 0x73) {
    // Descriptor: byte 1 bits 0-3 key; byte 2 ASC; byte 3 ASCQ.
    if (data.size() > 1) sense.key = data[1] & 0x0F;
    if (data.size() > 2) sense.asc = data[2];
    if (data.size() > 3) sense.ascq = data[3];
  }
  return sense;
}

void EncodeFixedSense(const Sense& sense, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), 0);
  if (out.size() < 14) return;
  out[0] = 0x70;  // current error, fixed format
  out[2] = sense.key & 0x0F;
  out[7] = static_cast<uint8_t>(std::min<size_t>(out.size(), 18) - 8);  // additional length
  out[12] = sense.asc;
  out[13] = sense.ascq;
}

}  // namespace dorvex
