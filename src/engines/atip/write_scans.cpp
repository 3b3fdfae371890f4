// The ATIP and ADIP scans while writing: the disc is written from its next writable address in
// 32-block writes, and after every write that has moved far enough past the last sample the
// drive's groove error counters are read. Whatever happens once writing may have begun, the
// tracks and the session are closed.
#include <cstdint>
#include <limits>
#include <optional>

#include "drive/commands/mmc.h"
#include "drive/commands/rate_runs.h"
#include "drive/commands/test_pattern.h"
#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "drive/identify/disc_state.h"
#include "drive/identify/time_math.h"
#include "drive/tables/sense_table.h"
#include "engines/atip/routines.h"
#include "engines/bler/routines.h"
#include "engines/frame/scan_speed.h"
#include "engines/frame/speed_meter.h"
#include "engines/perf/disc_writing.h"

namespace dorvex {

namespace {

constexpr uint16_t kWriteBlocks = 32;

// Which writes yield a sample: those ending `minGap` to `maxGap` blocks past the last sample;
// the scan ends after the sample whose end plus `endMargin` reaches the end of the range.
struct SampleRule {
  int64_t minGap;
  int64_t maxGap;
  int64_t endMargin;
};
constexpr SampleRule kAtipRule{75, 750, 75};
constexpr SampleRule kAdipRule{16, 160, 32};

class WriteScan {
 public:
  explicit WriteScan(AtipRun& run)
      : run_(run),
        dev_(run.Dev()),
        dvd_(run.Dvd()),
        rule_(dvd_ ? kAdipRule : kAtipRule),
        speed_(dev_.GetClock(), kCdSpeedWindow) {}

  // From the next writable address `start`, with the write parameters set.
  void Write(int64_t start);
  // "Closing ...", the closing commands, the end text.
  void Close();

 private:
  bool WriteAt(int64_t lba, uint16_t payloadSum);
  bool Sample(int64_t end);

  AtipRun& run_;
  AtapiDevice& dev_;
  bool dvd_;
  SampleRule rule_;
  SpeedMeter speed_;
};

void WriteScan::Write(int64_t start) {
  const uint16_t sum =
      FillTestPattern(dev_, 0, kWriteBlocks, true, true, static_cast<uint32_t>(start));
  if (!DiagNextAtip(dev_, 1)) return;
  if (dvd_ && !HasDataBuffer(dev_)) return;
  run_.Status("Scanning ...");
  speed_.StartTimer();
  speed_.SetReference(start);
  int64_t last = start;
  for (int64_t at = start; !run_.Stopped(); at += kWriteBlocks) {
    if (at + kWriteBlocks > std::numeric_limits<uint32_t>::max()) return;
    if (!WriteAt(at, sum)) return;
    const int64_t end = at + kWriteBlocks;
    if (end < last + rule_.minGap || end > last + rule_.maxGap) continue;
    if (!Sample(end)) return;
    if (end + rule_.endMargin >= run_.Params().endLba) return;
    last = end;
  }
}

bool WriteScan::WriteAt(int64_t lba, uint16_t payloadSum) {
  const uint32_t address = static_cast<uint32_t>(lba);
  FillTestPattern(dev_, payloadSum, kWriteBlocks, false, false, address);
  if (!dvd_)
    return Write10(dev_, {.lba = address, .blocks = kWriteBlocks, .blockSize = kPatternBlockSize});
  if (Write10Retrying(dev_,
                      {.lba = address, .blocks = kWriteBlocks, .blockSize = kPatternBlockSize}))
    return true;
  // A drive still busy after the retries gets its say; the disc is closed all the same.
  if (LongWriteInProgress(dev_)) run_.FailShown(SenseText(dev_));
  return false;
}

bool WriteScan::Sample(int64_t end) {
  AtipState& s = run_.State();
  speed_.Update(end, s.speedKb);
  if (!DiagReadCounts(dev_)) return false;
  const std::optional<AtipCounts> counts = DecodeAtipCounts(dev_.Received(), dvd_);
  if (!counts) return false;
  if (!DiagNextAtip(dev_, 1)) return false;
  const int32_t lba = static_cast<int32_t>(end);
  s.minute = LbaMinute(lba);
  s.second = LbaSecond(lba);
  s.frame = LbaFrame(lba);
  run_.Emit(end, counts->errors, counts->continuous, counts->units);
  return true;
}

void WriteScan::Close() {
  run_.Status("Closing ...");
  const uint16_t last = LastTrackNumber(dev_);
  CloseTracksAndSession(dev_, dvd_ ? FirstTrackInLastSession(dev_) : last, last);
  run_.Finish();
}

// Drive preparation of the write-and-scan routines; false (silently) when it fails.
bool StartUp(AtipRun& run, bool checkBuffer) {
  AtapiDevice& dev = run.Dev();
  run.Status("Starting up drive ...");
  dev.WaitWhileUnitAttention();
  if (checkBuffer && !HasDataBuffer(dev)) {
    run.Fail("No data buffer");
    return false;
  }
  if (!StartSpindle(dev)) {
    run.Fail("Unable to start the disc");
    return false;
  }
  if (!SetScanSpeed(dev, run.Params().speed, run.Dvd())) {
    run.Fail("Unable to set the speed");
    return false;
  }
  return true;
}

}  // namespace

void RunAtipWriteScan(AtipRun& run) {
  run.State().Reset();
  if (!StartUp(run, true)) return;
  AtapiDevice& dev = run.Dev();
  const int64_t start = NextWritable(dev);
  // A closed or full disc: nothing is written, and nothing closed.
  if (start < 0) return run.FailShown(kNotWritableText);
  if (!SetWriteSet(dev, WriteSet::kTrackAtOnce, false)) {
    return run.Fail("Unable to set the write parameters");
  }
  WriteScan scan(run);
  scan.Write(start);
  scan.Close();
}

void RunAdipWriteScan(AtipRun& run) {
  run.State().Reset();
  if (!StartUp(run, false)) return;
  AtapiDevice& dev = run.Dev();
  const DvdWritePlan plan = PrepareDvdWrite(dev, run.State().discKind, false, run.StopFlag(),
                                            [&run](const std::string& text) { run.Status(text); });
  switch (plan.result) {
    case DvdWritePrep::kReady:
      break;
    case DvdWritePrep::kUnformatted:
      return run.FailShown(kUnformattedText);
    case DvdWritePrep::kNoWritableAddress:
      return run.FailShown(kNotWritableText);
    case DvdWritePrep::kQuickGrowFailed:
      return run.Fail("Unable to format the disc");
    case DvdWritePrep::kParametersFailed:
      return run.Fail("Unable to set the write parameters");
  }
  if (!SetScanSpeed(dev, run.Params().speed, true)) return run.Fail("Unable to set the speed");
  WriteScan scan(run);
  scan.Write(plan.start);
  scan.Close();
}

}  // namespace dorvex
