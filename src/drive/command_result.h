#pragma once

#include <array>
#include <cstdint>
#include <exception>

namespace dorvex {

// Error codes of a failed command: 0x00..0x0F the sense key of a check condition, the
// others below. Texts for people live with the front ends (see ErrorCodeText).
namespace errcode {
inline constexpr uint8_t kNotReadyTimeout = 2;      // WaitReady ran out of time
inline constexpr uint8_t kBusy = 237;               // BUSY or TASK SET FULL
inline constexpr uint8_t kReservationConflict = 238;
inline constexpr uint8_t kNoSense = 239;            // check condition without sense data
inline constexpr uint8_t kBusFree = 240;
inline constexpr uint8_t kNoConnect = 241;          // DID_NO_CONNECT, DID_BAD_TARGET
inline constexpr uint8_t kTransport = 242;          // no device, or the pass-through call failed
inline constexpr uint8_t kOverrun = 243;            // the device sent more than asked
inline constexpr uint8_t kMessageReject = 245;
inline constexpr uint8_t kBusReset = 246;           // DID_RESET
inline constexpr uint8_t kParity = 247;             // DID_PARITY
inline constexpr uint8_t kPhase = 249;              // DID_BAD_INTR
inline constexpr uint8_t kTimeout = 250;            // DID_TIME_OUT
}  // namespace errcode

// A short description of an error code ("command timed out").
const char* ErrorCodeText(uint8_t code);

// The outcome of the last command.
struct CommandResult {
  enum Status : uint8_t { kFailed = 0, kOk = 1, kCheckCondition = 2 };
  uint8_t status = kFailed;
  uint8_t senseKey = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  double elapsed = 0.0;      // seconds
  uint32_t transferred = 0;  // bytes; 0 on failure
  bool timedOut = false;
  std::array<uint8_t, 12> cdb{};
  uint8_t code = 0;          // the error code of a failure; 0 on success
  int sysError = 0;          // errno of a failed pass-through call
};

class ErrCodeException : public std::exception {
 public:
  explicit ErrCodeException(uint8_t code) : Code(code) {}
  const char* what() const noexcept override { return ErrorCodeText(Code); }
  uint8_t Code;
};

}  // namespace dorvex
