#pragma once

#include <cstdint>
#include <random>

#include "engines/perf/perf_run.h"

// The performance routines; PerfThread runs them in the order of the test kind.
namespace dorvex {

// Reads 32 blocks at a time from LBA 0 for 13 seconds, so the drive runs at its speed.
void PerfWarmUp(PerfRun& run);

// The transfer-rate test: read or write, CD or DVD, by the disc and writeTest.
void RunTransferRate(PerfRun& run);

// The seek tests; `random` is the generator of the random targets, seeded again at the start of
// the random and the layer-to-layer test.
void RunFullStroke(PerfRun& run);
void RunOneThirdStroke(PerfRun& run);
void RunRandomSeek(PerfRun& run, std::mt19937& random);
void RunLayerJumpSeek(PerfRun& run, std::mt19937& random);

// A transfer-rate point covers 12800 blocks of a DVD, 0.0244140625 GB.
inline constexpr double kGbPerPoint = 0.0244140625;
// GB of one 2048-byte block (2 KB / 2^20 KB).
inline constexpr double kGbPerBlock = 2.0 * 9.536743e-7;

// The message of a seek test whose span is empty (the start at or beyond the target).
inline constexpr const char* kSeekRangeEmpty = "Seek range is empty !";

// down32(x): x lowered to a multiple of 32 (x >= 0).
inline int64_t Down32(int64_t x) {
  return x - x % 32;
}

}  // namespace dorvex
