#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dorvex::vdrive {

// Builds an answer in a reused buffer: big-endian fields by offset, zero-filled, growing when
// a field lies past the end.
class Answer {
 public:
  Answer(std::vector<uint8_t>& buffer, size_t size) : buf_(buffer) { buf_.assign(size, 0); }

  size_t Size() const { return buf_.size(); }
  void Resize(size_t size) { buf_.resize(size, 0); }
  std::span<const uint8_t> Bytes() const { return buf_; }
  uint8_t* At(size_t offset, size_t n) {
    if (offset + n > buf_.size()) buf_.resize(offset + n, 0);
    return buf_.data() + offset;
  }

  void U8(size_t at, uint32_t v) { *At(at, 1) = static_cast<uint8_t>(v); }
  void U16(size_t at, uint32_t v) { PutBE(at, v, 2); }
  void U24(size_t at, uint32_t v) { PutBE(at, v, 3); }
  void U32(size_t at, uint32_t v) { PutBE(at, v, 4); }
  // Text in a field of `width` bytes, filled with `pad` after the text.
  void Text(size_t at, std::string_view text, size_t width, uint8_t pad = ' ') {
    uint8_t* p = At(at, width);
    for (size_t i = 0; i < width; ++i) {
      p[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : pad;
    }
  }

 private:
  void PutBE(size_t at, uint32_t v, size_t n) {
    uint8_t* p = At(at, n);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
  }

  std::vector<uint8_t>& buf_;
};

}  // namespace dorvex::vdrive
