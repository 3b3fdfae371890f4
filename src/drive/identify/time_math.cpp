/*
 * Converts between CD block addresses, minute/second/frame times and ATIP time numbers. Each LBA
 * conversion goes through the frame count from 00:00:00, which is what places LBA 0 at 00:02:00.
 */
#include "drive/identify/time_math.h"

#include <cstdio>
#include <cstdlib>

namespace dorvex {

namespace {
constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kFramesPerMinute = 60 * kFramesPerSecond;
constexpr int32_t kLeadInFrames = 2 * kFramesPerSecond;  // LBA 0 is 00:02:00

// The frames from 00:00:00, in 64 bits: the lead-in added to the largest LBA overflows 32.
int64_t FramesOf(int32_t lba) {
  return int64_t{lba} + kLeadInFrames;
}

}  // namespace

int32_t MsfToLba(int32_t minute, int32_t second, int32_t frame) {
  return minute * kFramesPerMinute + second * kFramesPerSecond + frame - kLeadInFrames;
}

// Gives the frame within the second. For example, LBA 1000 is 1150 frames, which leaves frame 25.
int32_t LbaFrame(int32_t lba) {
  return static_cast<int32_t>(FramesOf(lba) % kFramesPerSecond);
}

int32_t LbaSecond(int32_t lba) {
  const int64_t a = FramesOf(lba);
  return static_cast<int32_t>(((a - a % kFramesPerSecond) / kFramesPerSecond) % 60);
}

// Drops the leftover frames, then the whole seconds within the minute, leaving a multiple of 4500.
// LBA 1000 therefore gives minute 0, second 15 and frame 25.
int32_t LbaMinute(int32_t lba) {
  int64_t a = FramesOf(lba);
  a -= a % kFramesPerSecond;
  return static_cast<int32_t>((a - ((a / kFramesPerSecond) % 60) * kFramesPerSecond) /
                              kFramesPerMinute);
}

uint8_t ToBcd(int32_t value) {
  // Widen before negating so the most negative value does not overflow.
  const int64_t v = std::llabs(static_cast<int64_t>(value));
  return static_cast<uint8_t>((v % 10) + (v / 10) * 16);
}

std::string AtipTimeText(uint32_t time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", time / 10000, (time / 100) % 100, time % 100);
  return text;
}

// Splits the decimal digits into minute, second and frame. For example, 972703 is 97:27:03, which
// is LBA 438378.
int32_t AtipTimeToLba(uint32_t time) {
  return MsfToLba(static_cast<int32_t>(time / 10000), static_cast<int32_t>((time / 100) % 100),
                  static_cast<int32_t>(time % 100));
}

}  // namespace dorvex
