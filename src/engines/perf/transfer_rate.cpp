// The transfer-rate test: the disc is streamed from its start (read) or its next writable
// address (write) with plain READ(10)/WRITE(10) commands, and every so many commands a burst of
// back-to-back commands is timed; each burst's rate in X is one point of the curve.
#include <cstdint>
#include <limits>
#include <string>

#include "drive/commands/mmc.h"
#include "drive/commands/rate_runs.h"
#include "drive/commands/speeds.h"
#include "drive/commands/test_pattern.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "drive/tables/sense_table.h"
#include "engines/perf/disc_writing.h"
#include "engines/perf/routines.h"

namespace dorvex {

namespace {

constexpr PerfPart kPart = PerfPart::kTransferRate;
// The read warm-up runs where a CD's data usually starts to be read at full speed.
constexpr uint32_t kReadWarmUpStart = 12240;

// The constants of a variant.
struct Variant {
  uint16_t blocks;   // per command
  int warmUps;       // warm-up commands
  uint32_t burst;    // commands of a timed burst
  int between;       // streamed commands between bursts
  int firstBetween;  // of those, already counted before the second point (write)
  double kbPerX;
};
constexpr Variant kCdRead{25, 272, 30, 150, 0, 150.0};
constexpr Variant kDvdRead{32, 512, 60, 340, 0, 1350.0};
constexpr Variant kCdWrite{25, 30, 30, 150, 60, 150.0};
constexpr Variant kDvdWrite{32, 60, 60, 340, 120, 1350.0};

constexpr int64_t kLastAddress = std::numeric_limits<uint32_t>::max();

bool SetMaximumSpeed(AtapiDevice& dev) {
  return SetSpeeds(dev, true, false, 0, 0);
}

class RateTest {
 public:
  explicit RateTest(PerfRun& run) : run_(run), dev_(run.Dev()), s_(run.State()), dvd_(run.Dvd()) {}

  void Read();
  void Write();

 private:
  // A measured burst becomes the next point.
  void AddPoint(double rate, double base);
  void ReadError();
  void WriteError();
  void Closing();
  bool WriteAt(int64_t lba, bool retrying);
  void Progress(int64_t position) {
    run_.SetProgress(position);
    run_.Reports().ShowPerfProgress();
  }

  PerfRun& run_;
  AtapiDevice& dev_;
  PerfState& s_;
  bool dvd_;
  uint16_t sum_ = 0;
  Variant v_{};
  // Why streaming ended early, shown again after the closing.
  std::string failure_;
};

void RateTest::AddPoint(double rate, double base) {
  s_.currentRate = s_.endRate = rate;
  ++s_.points;
  if (dvd_) s_.positionGb = base + s_.points * kGbPerPoint;
  s_.rateSum += rate;
  s_.averageRate = s_.rateSum / s_.points;
  if (rate > s_.maxRate) s_.maxRate = rate;
  run_.Reports().AddRatePoint();
}

void RateTest::ReadError() {
  run_.Failed(kPart, SenseText(dev_));
}

// The drive's sense of the failed command is what the user sees, not that of the flush.
void RateTest::WriteError() {
  const std::string text = SenseText(dev_);
  SynchronizeCache(dev_, 0, 0, 0, 0);
  run_.Failed(kPart, text);
}

void RateTest::Read() {
  v_ = dvd_ ? kDvdRead : kCdRead;
  const uint16_t b = v_.blocks;
  s_.ClearRate();
  if (!Read10(dev_, 0, kReadWarmUpStart, b, 0) || !SetMaximumSpeed(dev_)) return ReadError();
  for (int j = 0; j < v_.warmUps; ++j) {
    if (run_.Stopped()) return run_.Cancelled(kPart);
    const uint32_t lba = kReadWarmUpStart + static_cast<uint32_t>(b * j);
    if (!Read10(dev_, 0, lba, b, 0)) return ReadError();
  }
  if (!Read10(dev_, 0, 0, b, 0)) return ReadError();

  s_.startRate = MeasureReadRate(dev_, b, v_.burst, b) / v_.kbPerX;
  s_.currentRate = s_.startRate;
  run_.Reports().ShowStartRate();
  run_.Reports().AddRatePoint();

  const int64_t burstBlocks = int64_t{v_.burst} * b;
  int64_t at = 0;
  int streamed = 0;
  for (;;) {
    if (run_.Stopped()) return run_.Cancelled(kPart);
    // A failed read is the end of the disc.
    if (at + b > kLastAddress || !Read10(dev_, 0, static_cast<uint32_t>(at), b, 0)) break;
    at += b;
    if (++streamed == v_.between) {
      if (at + burstBlocks > kLastAddress) break;
      const double rate = MeasureReadRate(dev_, static_cast<uint32_t>(at), v_.burst, b) / v_.kbPerX;
      if (rate == 0.0) break;
      AddPoint(rate, 0.0);
      streamed = 0;
      at += burstBlocks;
    }
    Progress(at);
  }
  run_.Reports().ShowEndRate();
  run_.Done(kPart);
}

bool RateTest::WriteAt(int64_t lba, bool retrying) {
  const uint32_t address = static_cast<uint32_t>(lba);
  FillTestPattern(dev_, sum_, v_.blocks, false, false, address);
  if (!retrying)
    return Write10(dev_, {.lba = address, .blocks = v_.blocks, .blockSize = kPatternBlockSize});
  return Write10Retrying(dev_,
                         {.lba = address, .blocks = v_.blocks, .blockSize = kPatternBlockSize});
}

void RateTest::Write() {
  v_ = dvd_ ? kDvdWrite : kCdWrite;
  const uint16_t b = v_.blocks;
  const bool simulation = run_.Params().simulation;
  s_.ClearRate();
  if (!SetMaximumSpeed(dev_)) return WriteError();

  int64_t start = 0;
  if (!dvd_) {
    start = NextWritable(dev_);
    // A closed or full disc: nothing to write at, and nothing to close.
    if (start < 0) return run_.Failed(kPart, kNotWritableText);
    if (!SetWriteSet(dev_, WriteSet::kTrackAtOnce, simulation)) {
      return run_.FailedSilently(kPart, "Unable to set the write parameters");
    }
  } else {
    const DvdWritePlan plan =
        PrepareDvdWrite(dev_, s_.discKind, simulation, run_.StopFlag(), run_.StatusSink());
    switch (plan.result) {
      case DvdWritePrep::kReady:
        break;
      case DvdWritePrep::kUnformatted:
        // Stopped while the drive formats: the user's stop, not a failure of the disc.
        if (run_.Stopped()) return run_.Cancelled(kPart);
        return run_.Failed(kPart, kUnformattedText);
      case DvdWritePrep::kNoWritableAddress:
        return run_.Failed(kPart, kNotWritableText);
      case DvdWritePrep::kQuickGrowFailed:
        return WriteError();
      case DvdWritePrep::kParametersFailed:
        if (plan.set == WriteSet::kTrackAtOnce) {
          return run_.FailedSilently(kPart, "Unable to set the write parameters");
        }
        return WriteError();
    }
    if (plan.formatted) run_.Status("Testing ...");
    start = plan.start;
  }
  const double base = dvd_ ? static_cast<double>(start) * kGbPerBlock : 0.0;
  s_.positionGb = base;

  sum_ = FillTestPattern(dev_, 0, b, true, true, static_cast<uint32_t>(start));
  if (!SetMaximumSpeed(dev_)) return WriteError();
  int64_t at = start;
  for (int i = 0; i < v_.warmUps; ++i) {
    if (run_.Stopped()) return Closing();
    if (at + b > kLastAddress || !WriteAt(at, dvd_)) return WriteError();
    Progress(at);
    at += b;
  }
  if (!SetMaximumSpeed(dev_)) return WriteError();

  const int64_t burstBlocks = int64_t{v_.burst} * b;
  if (at + burstBlocks > kLastAddress) return WriteError();
  s_.startRate =
      MeasureWriteRate(dev_, static_cast<uint32_t>(at), v_.burst, sum_, true, b) / v_.kbPerX;
  s_.currentRate = s_.startRate;
  run_.Reports().ShowStartRate();
  run_.Reports().AddRatePoint();
  if (s_.startRate == 0.0) return WriteError();

  at += burstBlocks;
  int streamed = v_.firstBetween;
  while (!run_.Stopped()) {
    if (at + b > kLastAddress) break;
    if (!WriteAt(at, dvd_)) {
      // A drive still busy after the retries gets its say; the disc is closed all the same.
      if (LongWriteInProgress(dev_)) {
        failure_ = SenseText(dev_);
        run_.Status(failure_);
      }
      break;
    }
    at += b;
    if (++streamed == v_.between) {
      if (at + burstBlocks > kLastAddress) break;
      const double rate =
          MeasureWriteRate(dev_, static_cast<uint32_t>(at), v_.burst, sum_, true, b) / v_.kbPerX;
      if (rate == 0.0) break;
      AddPoint(rate, base);
      streamed = 0;
      at += burstBlocks;
    }
    Progress(at);
  }
  Closing();
}

void RateTest::Closing() {
  run_.Reports().ShowEndRate();
  run_.Status("Closing ...");
  CloseTracksAndSession(dev_, FirstTrackInLastSession(dev_), LastTrackNumber(dev_));
  if (run_.Stopped()) {
    run_.Cancelled(kPart, "Cancelled.");
  } else if (!failure_.empty()) {
    run_.Failed(kPart, failure_);
  } else {
    run_.Done(kPart);
  }
}

}  // namespace

void RunTransferRate(PerfRun& run) {
  RateTest test(run);
  if (run.Params().writeTest) {
    test.Write();
  } else {
    test.Read();
  }
}

}  // namespace dorvex
