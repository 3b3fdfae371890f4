/*
 * Keeps the drive reading for up to 13 seconds so it reaches its full speed. One read at LBA 0 and
 * a maximum-speed request come first. Then 32-block reads walk through track 1, wrapping to LBA 0
 * near its end or after any failed read, until the run is stopped, the time is up or the read cap
 * is reached.
 */
#include <algorithm>
#include <cstdint>

#include "drive/commands/mmc.h"
#include "drive/commands/speeds.h"
#include "drive/identify/disc_state.h"
#include "engines/perf/routines.h"
#include "system/hi_timer.h"

namespace dorvex {

namespace {

constexpr uint16_t kBlocks = 32;
constexpr double kSpinUpSeconds = 13.0;
constexpr int64_t kMinimumCapacity = 2048;
// Far more reads than 13 seconds hold, for a clock that stands still.
constexpr uint64_t kMaxReads = 1'000'000;

}  // namespace

void PerfWarmUp(PerfRun& run) {
  AtapiDevice& dev = run.Dev();
  HiTimer timer(dev.GetClock());
  timer.Start(true);
  if (!Read10(dev, 0, 0, kBlocks, 0) || !SetSpeeds(dev, true, false, 0, 0)) return;
  // A track end below 2048 blocks is raised to 2048. With capacity 2048 the walk wraps once `at`
  // reaches 2016, so a read never starts in the last 32 blocks.
  const int64_t capacity =
      std::max<int64_t>(int64_t{TrackStart(dev, 1)} + TrackSize(dev, 1), kMinimumCapacity);
  int64_t at = 0;
  for (uint64_t reads = 0; reads < kMaxReads; ++reads) {
    if (run.Stopped() || timer.LapSeconds() > kSpinUpSeconds) return;
    // A failed read does not end the warm-up; the walk restarts at LBA 0.
    if (!Read10(dev, 0, static_cast<uint32_t>(at), kBlocks, 0)) {
      at = 0;
      continue;
    }
    at += kBlocks;
    if (at >= capacity - kBlocks) at = 0;
  }
}

}  // namespace dorvex
