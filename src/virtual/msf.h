#pragma once

#include <cstdint>

// CD times: 75 frames a second, LBA 0 at 00:02:00. Lead-in times (90:00:00 and later) stand
// for the negative addresses before the program area.
namespace dorvex::vdrive {

struct Msf {
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t frame = 0;
  bool operator==(const Msf&) const = default;
};

inline constexpr int64_t kFramesPerMinute = 4500;
inline constexpr int64_t kFramesPerSecond = 75;
inline constexpr int64_t kMsfOffset = 150;
// 100 minutes of frames: a lead-in time such as 97:24:01 wraps to a negative LBA.
inline constexpr int64_t kMsfWrap = 100 * kFramesPerMinute;

constexpr int64_t MsfToLba(const Msf& t) {
  const int64_t a = t.minute * kFramesPerMinute + t.second * kFramesPerSecond + t.frame;
  return (t.minute >= 90 ? a - kMsfWrap : a) - kMsfOffset;
}

constexpr Msf LbaToMsf(int64_t lba) {
  int64_t a = lba + kMsfOffset;
  if (a < 0) a += kMsfWrap;
  a %= kMsfWrap;
  return Msf{static_cast<uint8_t>(a / kFramesPerMinute),
             static_cast<uint8_t>(a / kFramesPerSecond % 60),
             static_cast<uint8_t>(a % kFramesPerSecond)};
}

// A length in frames as a relative time (no 150-frame offset), as sub-channel Q counts it.
constexpr Msf FramesToMsf(int64_t frames) {
  if (frames < 0) frames = -frames;
  frames %= kMsfWrap;
  return Msf{static_cast<uint8_t>(frames / kFramesPerMinute),
             static_cast<uint8_t>(frames / kFramesPerSecond % 60),
             static_cast<uint8_t>(frames % kFramesPerSecond)};
}

constexpr uint8_t ToBcd(uint8_t v) {
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

}  // namespace dorvex::vdrive
