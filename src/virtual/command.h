#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "drive/sense.h"
#include "drive/transport.h"
#include "virtual/answer.h"
#include "virtual/drive_core.h"
#include "virtual/sense_codes.h"

namespace dorvex::vdrive {

// One command in progress: its CDB, the data buffer, and what the handler did.
struct Command {
  DriveCore& drive;
  std::span<const uint8_t> cdb;
  TransferDirection direction;
  std::span<uint8_t> data;
  double extraSeconds = 0;  // work beyond the command's base time (seeks, transfers, motors)
  uint32_t transferred = 0;

  // CDB fields; bytes past the CDB read as 0.
  uint8_t Byte(size_t i) const { return i < cdb.size() ? cdb[i] : 0; }
  uint32_t Be(size_t i, size_t n) const {
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) v = v << 8 | Byte(i + k);
    return v;
  }
  uint16_t Be16(size_t i) const { return static_cast<uint16_t>(Be(i, 2)); }
  uint32_t Be24(size_t i) const { return Be(i, 3); }
  uint32_t Be32(size_t i) const { return Be(i, 4); }

  // The buffer for data-in; empty when the command moves no data in.
  std::span<uint8_t> InBuffer() const {
    return direction == TransferDirection::In ? data : std::span<uint8_t>();
  }
  // Sends an answer: at most `allocation` bytes, and no more than the buffer holds.
  Sense Send(std::span<const uint8_t> answer, uint32_t allocation) {
    const std::span<uint8_t> in = InBuffer();
    const size_t n = std::min({answer.size(), static_cast<size_t>(allocation), in.size()});
    if (n) std::memcpy(in.data(), answer.data(), n);
    transferred = static_cast<uint32_t>(n);
    return sense::kGood;
  }
  Sense Send(const Answer& answer, uint32_t allocation) { return Send(answer.Bytes(), allocation); }
  // The parameter list of a data-out command: `length` bytes, fewer when fewer were sent.
  std::span<const uint8_t> Parameters(uint32_t length) {
    const std::span<uint8_t> out =
        direction == TransferDirection::Out ? data : std::span<uint8_t>();
    const size_t n = std::min(static_cast<size_t>(length), out.size());
    transferred = static_cast<uint32_t>(n);
    return out.first(n);
  }
  // A fresh answer in the drive's reused buffer.
  Answer NewAnswer(size_t size) { return Answer(drive.Scratch(), size); }
};

using Handler = Sense (*)(Command&);

}  // namespace dorvex::vdrive
