#pragma once

#include <cstdint>

// Deterministic noise keyed by position: the same seed, salt and position always give the
// same value, whatever order the positions are visited in.
namespace dorvex::vdrive::noise {

constexpr uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

constexpr uint64_t Key(uint64_t seed, uint64_t salt, uint64_t position) {
  return Mix(Mix(seed ^ salt) ^ position);
}

// Uniform in [0, 1).
constexpr double Unit(uint64_t h) {
  return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// What each drawing is keyed with, so the counts of one kind do not follow another's.
inline constexpr uint64_t kSaltC1 = 0xC1C1C1C1ull;
inline constexpr uint64_t kSaltC2 = 0xC2C2C2C2ull;
inline constexpr uint64_t kSaltPi = 0x91919191ull;
inline constexpr uint64_t kSaltPif = 0x9F9F9F9Full;
inline constexpr uint64_t kSaltGroove = 0xA7A7A7A7ull;
inline constexpr uint64_t kSaltSpill = 0x5B5B5B5Bull;

}  // namespace dorvex::vdrive::noise
