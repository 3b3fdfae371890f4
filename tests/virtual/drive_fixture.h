/*
 * Gives the virtual-drive tests a harness around one EmulatedDrive, built from a profile spec or
 * from a Profile. Each command is padded to a 12-byte CDB and runs against the public data buffer,
 * and its Outcome is kept in last. Be, Byte, Be16, Be32 and Text then decode big-endian fields
 * from data, reading bytes past last.transferred as zero, so they are only meaningful after a
 * command, and each new command replaces what they see. PrintTo makes gtest print a Sense as
 * key/ASC/ASCQ in hex, and S and kGood spell expected senses.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "drive/sense.h"
#include "virtual/emulated_drive.h"
#include "virtual/profile_loader.h"
#include "virtual/virtual_drive.h"

namespace dorvex {
// gtest finds this overload by argument-dependent lookup in namespace dorvex, so a failed
// comparison of Sense values prints as, for example, 05/20/00 instead of raw bytes.
inline void PrintTo(const Sense& s, std::ostream* os) {
  // snprintf bounds the write to the 16 bytes of text.
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X/%02X", s.key, s.asc, s.ascq);
  *os << text;
}
}  // namespace dorvex

namespace dorvex::vdrive::test {

// A virtual drive with a data buffer: runs 12-byte CDBs and reads big-endian answer fields.
class TestDrive {
 public:
  explicit TestDrive(const std::string& text) {
    std::string error;
    auto profile = ResolveProfile(text, error);
    // A spec that does not resolve fails the test but does not stop it: the drive is still built,
    // from a default Profile, so later calls have an object to run against.
    if (!profile) ADD_FAILURE() << text << ": " << error;
    drive_ = std::make_unique<EmulatedDrive>(profile ? std::move(*profile) : Profile{});
  }
  explicit TestDrive(Profile profile)
      : drive_(std::make_unique<EmulatedDrive>(std::move(profile))) {}

  // Data in of `length` bytes (none when 0).
  Outcome In(std::initializer_list<uint8_t> cdb, uint32_t length = 0) {
    // The 0xEE fill marks bytes the drive did not write, though the readers ignore everything past
    // last.transferred anyway.
    data.assign(length, 0xEE);
    return Run(cdb, length ? TransferDirection::In : TransferDirection::None);
  }
  Outcome Out(std::initializer_list<uint8_t> cdb, std::vector<uint8_t> parameters) {
    data = std::move(parameters);
    return Run(cdb, TransferDirection::Out);
  }
  Outcome Run(std::initializer_list<uint8_t> cdb, TransferDirection direction) {
    std::vector<uint8_t> bytes(cdb);
    // Every CDB is zero-padded to 12 bytes, so tests list only the leading bytes that matter, and
    // a longer list is cut to 12.
    bytes.resize(12, 0);
    last = drive_->Execute(bytes, direction, data);
    return last;
  }

  // Only the first senseLength bytes of the sense buffer are decoded.
  Sense LastSense() const { return DecodeSense(std::span(last.sense).first(last.senseLength)); }
  uint32_t Be(size_t at, size_t n) const {
    uint32_t v = 0;
    // Bytes past what the last command moved read as zero. For example, after a 2-byte transfer of
    // AA BB, Be(0, 4) gives 0xAABB0000.
    for (size_t i = 0; i < n; ++i) v = v << 8 | (at + i < last.transferred ? data[at + i] : 0);
    return v;
  }
  uint8_t Byte(size_t at) const { return static_cast<uint8_t>(Be(at, 1)); }
  uint16_t Be16(size_t at) const { return static_cast<uint16_t>(Be(at, 2)); }
  uint32_t Be32(size_t at) const { return Be(at, 4); }
  std::string Text(size_t at, size_t n) const {
    std::string s;
    // Stops at the end of the field, at the transferred length, or at the first NUL byte,
    // whichever comes first.
    for (size_t i = at; i < at + n && i < last.transferred && data[i]; ++i) {
      s.push_back(static_cast<char>(data[i]));
    }
    return s;
  }

  Sense TestUnitReady() {
    In({0x00});
    return LastSense();
  }
  // Moves the emulated clock forward, so time-dependent answers change without real waiting.
  void Wait(double seconds) { drive_->GetClock().AdvanceSeconds(seconds); }
  double Seconds() { return static_cast<double>(drive_->GetClock().NowNanos()) / 1e9; }
  EmulatedDrive& Drive() { return *drive_; }

  std::vector<uint8_t> data;
  Outcome last;

 private:
  std::unique_ptr<EmulatedDrive> drive_;
};

inline Sense S(uint8_t key, uint8_t asc, uint8_t ascq) {
  return Sense{key, asc, ascq};
}
inline constexpr Sense kGood{};

}  // namespace dorvex::vdrive::test
