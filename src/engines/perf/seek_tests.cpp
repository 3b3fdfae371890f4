// The seek-time tests: 10 untimed seeks, then 100 timed SEEK(10)s whose elapsed times give the
// average and the maximum in ms. Full stroke and 1/3 stroke alternate between the start of the
// range and a fixed target; random and layer-to-layer seek to random places.
#include <cstdint>
#include <functional>
#include <random>

#include "drive/commands/mmc.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "drive/tables/sense_table.h"
#include "engines/perf/routines.h"

namespace dorvex {

namespace {

constexpr int kUntimedSeeks = 10;
constexpr int kTimedSeeks = 100;

// Where the data ends: the last block of the range on a DVD+RW (the front end keeps it inside
// the formatted area), otherwise the last block of track 1, so no target lies past the disc.
// With `layerLimit`, on a disc of two layers no further than the last block of layer 0.
int64_t DataEnd(PerfRun& run, bool layerLimit) {
  AtapiDevice& dev = run.Dev();
  int64_t end = 0;
  if (run.State().discKind == DiscKind::kDvdPlusRw) {
    end = run.Params().endLba;
  } else {
    end = int64_t{TrackStart(dev, 1)} + TrackSize(dev, 1) - 1;
  }
  if (layerLimit && LayerCount(dev) > 1) {
    const int64_t layer0 = Layer0Sectors(dev, true);
    if (layer0 > 0 && end > layer0 - 1) end = layer0 - 1;
  }
  return end;
}

// The seeks of one test. `target(i)` gives the place of seek i (untimed seeks first).
class SeekRun {
 public:
  SeekRun(PerfRun& run, PerfPart part) : run_(run), dev_(run.Dev()), part_(part) {}

  // The positioning seek, the untimed and the timed seeks; false when the test ended
  // (cancelled or failed, with its text shown).
  bool Run(const std::function<int64_t(int)>& untimed, const std::function<int64_t(int)>& timed);

  float AverageMs() const { return static_cast<float>(sum_ * 1000.0 * 0.01); }
  float MaximumMs() const { return static_cast<float>(largest_ * 1000.0); }

 private:
  bool Seek(int64_t lba);
  bool Fail();

  PerfRun& run_;
  AtapiDevice& dev_;
  PerfPart part_;
  double sum_ = 0.0;
  double largest_ = 0.0;
};

bool SeekRun::Seek(int64_t lba) {
  return Seek10(dev_, static_cast<uint32_t>(lba), 0);
}

bool SeekRun::Fail() {
  run_.Failed(part_, SenseText(dev_));
  return false;
}

bool SeekRun::Run(const std::function<int64_t(int)>& untimed,
                  const std::function<int64_t(int)>& timed) {
  if (!Seek(run_.Params().startLba)) return Fail();
  for (int i = 0; i < kUntimedSeeks; ++i) {
    if (run_.Stopped()) {
      run_.Cancelled(part_);
      return false;
    }
    if (!Seek(untimed(i))) return Fail();
  }
  for (int i = 0; i < kTimedSeeks; ++i) {
    if (run_.Stopped()) {
      run_.Cancelled(part_);
      return false;
    }
    if (!Seek(timed(i))) return Fail();
    run_.SetProgressValue(i + 1);
    run_.Reports().ShowPerfProgress();
    const double seconds = dev_.LastResult().elapsed;
    sum_ += seconds;
    if (seconds > largest_) largest_ = seconds;
  }
  return true;
}

// Full stroke and 1/3 stroke: odd seeks go to the target, even ones to the start, so every
// timed seek crosses the whole stroke.
void RunStroke(PerfRun& run, PerfPart part, int64_t divisor) {
  PerfState& s = run.State();
  float& average = part == PerfPart::kFullStroke ? s.fullAverage : s.oneThirdAverage;
  float& maximum = part == PerfPart::kFullStroke ? s.fullMaximum : s.oneThirdMaximum;
  average = maximum = 0.0f;
  const int64_t start = run.Params().startLba;
  const int64_t end = DataEnd(run, true);
  const int64_t target = end < 0 ? -1 : Down32(end / divisor);
  if (target <= start) return run.Failed(part, kSeekRangeEmpty);
  const auto place = [start, target](int i) { return i % 2 == 1 ? target : start; };
  SeekRun seeks(run, part);
  if (!seeks.Run(place, place)) return;
  average = seeks.AverageMs();
  maximum = seeks.MaximumMs();
  if (part == PerfPart::kFullStroke) {
    run.Reports().ShowFullStroke();
  } else {
    run.Reports().ShowOneThirdStroke();
  }
  run.Done(part);
}

// A random value from 0 to 2^31 - 1.
int64_t Draw(std::mt19937& random) {
  return static_cast<int64_t>(random() >> 1);
}

}  // namespace

void RunFullStroke(PerfRun& run) {
  RunStroke(run, PerfPart::kFullStroke, 1);
}

void RunOneThirdStroke(PerfRun& run) {
  RunStroke(run, PerfPart::kOneThird, 3);
}

void RunRandomSeek(PerfRun& run, std::mt19937& random) {
  constexpr PerfPart part = PerfPart::kRandom;
  PerfState& s = run.State();
  s.randomAverage = s.randomMaximum = 0.0f;
  const int64_t start = run.Params().startLba;
  const int64_t end = DataEnd(run, true);
  const int64_t span = end < 0 ? 0 : Down32(end) - start;
  // An empty span has no place to seek to (and no modulo).
  if (span <= 0) return run.Failed(part, kSeekRangeEmpty);
  random.seed(static_cast<uint32_t>(run.Dev().GetClock().CalendarSeconds()));
  const auto place = [&](int) {
    s.lastRandomTarget = start + Draw(random) % span;
    return s.lastRandomTarget;
  };
  SeekRun seeks(run, part);
  if (!seeks.Run(place, place)) return;
  s.randomAverage = seeks.AverageMs();
  s.randomMaximum = seeks.MaximumMs();
  run.Reports().ShowRandomSeek();
  run.Done(part);
}

void RunLayerJumpSeek(PerfRun& run, std::mt19937& random) {
  constexpr PerfPart part = PerfPart::kLayerJump;
  AtapiDevice& dev = run.Dev();
  PerfState& s = run.State();
  s.randomAverage = s.randomMaximum = 0.0f;
  if (LayerCount(dev) < 2) return run.NotRun(part);
  const int64_t layer0 = Layer0Sectors(dev, true);
  const int64_t start = run.Params().startLba;
  const int64_t end = DataEnd(run, false);
  const int64_t end0 = layer0 < 1 ? 0 : Down32(layer0 - 1);
  const int64_t end1 = end < 0 ? 0 : Down32(end);
  const int64_t span0 = end0 - start;
  const int64_t span1 = end1 - layer0;
  if (layer0 < 1 || span0 <= 0 || span1 <= 0) return run.Failed(part, kSeekRangeEmpty);
  random.seed(static_cast<uint32_t>(dev.GetClock().CalendarSeconds()));
  const auto onLayer0 = [&](int) {
    s.lastRandomTarget = start + Draw(random) % span0;
    return s.lastRandomTarget;
  };
  const auto alternate = [&](int i) {
    s.lastRandomTarget = i % 2 == 1 ? start + Draw(random) % span0 : layer0 + Draw(random) % span1;
    return s.lastRandomTarget;
  };
  SeekRun seeks(run, part);
  if (!seeks.Run(onLayer0, alternate)) return;
  s.randomAverage = seeks.AverageMs();
  s.randomMaximum = seeks.MaximumMs();
  run.Reports().ShowLayerSeek();
  run.Done(part);
}

}  // namespace dorvex
