#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dorvex {

// A 12-byte command block: all zero but the operation code, multi-byte fields big-endian.
struct Cdb {
  explicit Cdb(uint8_t opcode) { bytes[0] = opcode; }
  uint8_t& operator[](size_t i) { return bytes[i]; }
  void PutBE16(size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<uint8_t>(v);
  }
  void PutBE24(size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v >> 16);
    PutBE16(at + 1, v);
  }
  void PutBE32(size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v >> 24);
    PutBE24(at + 1, v);
  }
  std::array<uint8_t, 12> bytes{};
};

}  // namespace dorvex
