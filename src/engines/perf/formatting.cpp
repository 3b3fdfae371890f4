/*
 * Sends FORMAT UNIT parameter lists to the drive and polls until the format ends. The stop flag
 * and a three-hour bound can also end the wait.
 */
#include "engines/perf/formatting.h"

#include <cstring>

#include "drive/commands/mmc.h"
#include "engines/perf/write_sets.h"
#include "system/hi_timer.h"

namespace dorvex {

namespace {

constexpr uint16_t kFormatListLength = 12;
constexpr uint8_t kUnitAttention = 6;

// The data-out buffer grows only when it is shorter than 12 bytes. All of it is zeroed before the
// list is copied in, and FORMAT UNIT sends just the 12 bytes.
bool SendFormat(AtapiDevice& dev, const uint8_t (&list)[12]) {
  if (dev.DataOutLength() < kFormatListLength && !dev.EnsureDataOut(kFormatListLength)) {
    return false;
  }
  std::memset(dev.DataOut(), 0, dev.DataOutLength());
  std::memcpy(dev.DataOut(), list, kFormatListLength);
  return FormatUnit(dev, 0, 0, kFormatListLength);
}

}  // namespace

bool WaitForFormat(AtapiDevice& dev, const std::atomic<bool>& stop) {
  // The timer and the sleeps both use the drive's clock.
  HiTimer timer(dev.GetClock());
  timer.Start(true);
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    if (dev.TestUnitReady()) return true;
    // Busy means CHECK CONDITION with sense 02/04, or any unit attention. Every other answer ends
    // the wait as failed.
    const bool busy = dev.LastResult().status == CommandResult::kCheckCondition &&
                      (dev.SenseIs(2, 0x04) || dev.SenseKeyIs(kUnitAttention));
    if (!busy) return false;
    // The bound is checked only after a busy answer, so a ready answer succeeds even past it.
    if (timer.LapSeconds() > kFormatWaitSeconds) return false;
    dev.GetClock().SleepMs(kFormatPollMs);
  }
}

bool FullFormatDvdPlusRw(AtapiDevice& dev, const std::atomic<bool>& stop,
                         const StatusFunction& status) {
  status("Formatting ...");
  if (!SetWriteSet(dev, WriteSet::kFormatPreparation, false)) return false;
  if (!SendFormat(dev, kFullFormatDvdPlusRw)) return false;
  return WaitForFormat(dev, stop);
}

bool QuickFormatDvdMinusRw(AtapiDevice& dev, const std::atomic<bool>& stop,
                           const StatusFunction& status) {
  status("Formatting ...");
  if (!SendFormat(dev, kQuickFormatDvdMinusRw)) return false;
  return WaitForFormat(dev, stop);
}

}  // namespace dorvex
