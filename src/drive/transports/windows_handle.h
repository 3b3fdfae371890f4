/*
 * Owns one Windows HANDLE and closes it on destruction or Reset; a move hands the handle over and
 * leaves the source holding INVALID_HANDLE_VALUE, so each handle is closed at most once.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace dorvex {

// A Windows handle that closes itself.
class WinHandle {
 public:
  WinHandle() = default;
  explicit WinHandle(HANDLE handle) : handle_(handle) {}
  ~WinHandle() { Reset(); }
  WinHandle(WinHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  WinHandle& operator=(WinHandle&& other) noexcept {
    // A self-move is skipped, because Reset would otherwise close the very handle about to be
    // taken back.
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  WinHandle(const WinHandle&) = delete;
  WinHandle& operator=(const WinHandle&) = delete;

  HANDLE Get() const { return handle_; }
  // Both INVALID_HANDLE_VALUE and a null handle count as not open, so Reset calls CloseHandle on
  // neither.
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }
  void Reset() {
    if (IsOpen()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace dorvex
