#include "drive/info/laser_test.h"

#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "drive/info/drive_info.h"
#include "drive/tables/sense_table.h"

namespace dorvex {

const char* const kLaserUnsupportedText = "Your drive does not support this feature !";
const char* const kLaserRemoveDiscText = "Please remove disc !";
const char* const kLaserTrayStuckText =
    "The drive's tray does not close, or the drive cannot tell whether it is closed. Close the "
    "tray by hand and run the test again.";

namespace {

constexpr int32_t kReadySeconds = 120;
constexpr int64_t kReadyPollMs = 300;
constexpr float kMeasureTimeoutSeconds = 10.0f;

// Puts the drive's command time-out back as it was when the test began.
class TimeoutKeeper {
 public:
  explicit TimeoutKeeper(AtapiDevice& dev) : dev_(dev), saved_(dev.Timeout()) {}
  ~TimeoutKeeper() { dev_.SetTimeout(saved_); }
  TimeoutKeeper(const TimeoutKeeper&) = delete;
  TimeoutKeeper& operator=(const TimeoutKeeper&) = delete;

 private:
  AtapiDevice& dev_;
  float saved_;
};

// TEST UNIT READY until the drive is no longer becoming ready (or holding a unit attention),
// at most `seconds` of the drive's time; false when the stop flag ended the wait. The sense of
// the last TEST UNIT READY stays readable.
bool WaitReadyUnlessStopped(AtapiDevice& dev, int32_t seconds, const std::atomic<bool>& stop) {
  Clock& clock = dev.GetClock();
  const int64_t end = clock.NowNanos() + int64_t{seconds} * 1'000'000'000;
  for (;;) {
    if (stop.load()) return false;
    if (dev.TestUnitReady()) return true;
    const CommandResult& r = dev.LastResult();
    const bool becoming =
        r.status == CommandResult::kCheckCondition && (dev.SenseIs(2, 0x04) || dev.SenseKeyIs(6));
    if (!becoming || clock.NowNanos() >= end) return true;
    clock.SleepMs(kReadyPollMs);
  }
}

LaserTestResult Ended(LaserTestEnd end) {
  LaserTestResult result;
  result.end = end;
  return result;
}

}  // namespace

LaserTestResult RunLaserTest(AtapiDevice& dev, const std::atomic<bool>& stop,
                             const LaserTestOptions& options) {
  const TimeoutKeeper keeper(dev);
  const auto stage = [&](LaserTestStage s) {
    if (options.onStage) options.onStage(s);
  };
  if (options.loadTrayFirst) {
    stage(LaserTestStage::ClosingTray);
    LoadTray(dev);
  }
  // A drive that cannot tell its tray state, or whose tray will not close, is asked a bounded
  // number of times.
  for (int attempt = 1;; ++attempt) {
    stage(LaserTestStage::WaitingForDrive);
    if (!WaitReadyUnlessStopped(dev, kReadySeconds, stop)) return Ended(LaserTestEnd::Stopped);
    if (dev.LastResult().status == CommandResult::kFailed) {
      LaserTestResult failed = Ended(LaserTestEnd::DriveFailed);
      failed.reason = SenseText(dev);
      return failed;
    }
    if (!dev.SenseIs(2, 0x3A)) {
      EjectTray(dev);
      return Ended(LaserTestEnd::DiscInDrive);
    }
    stage(LaserTestStage::CheckingTray);
    if (TrayClosed(dev)) break;
    if (attempt >= kLaserTrayAttempts) return Ended(LaserTestEnd::TrayStuck);
    if (stop.load()) return Ended(LaserTestEnd::Stopped);
    stage(LaserTestStage::ClosingTray);
    LoadTray(dev);
  }

  stage(LaserTestStage::Measuring);
  dev.SetTimeout(kMeasureTimeoutSeconds);
  if (!WaitReadyUnlessStopped(dev, kReadySeconds, stop)) return Ended(LaserTestEnd::Stopped);
  LaserTestResult result;
  result.cd = LaserDecay(dev, kLaserCd);
  result.dvd = LaserDecay(dev, kLaserDvd);
  if (result.cd < 0 && result.dvd < 0) {
    result.end = LaserTestEnd::Unsupported;
    return result;
  }
  result.end = LaserTestEnd::Measured;
  result.rows = LaserDecayRows(result.cd, result.dvd);
  return result;
}

}  // namespace dorvex
