#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engines/atip/atip_reports.h"
#include "engines/frame/scan_sample.h"
#include "engines/results/count_series.h"

// The figures of a scan's counts after it: the maximum, the total, the average and the number
// of samples, from the samples themselves. The command line's lines and document, the window's
// labels, a recovered scan, the report image and the verdict all take them from here, so the
// figures shown together always stand on one set of samples. They stay numbers: text is made
// at the edge that shows them (summary_text.h).
namespace dorvex {

// A sample left out of a count's figures (a spike of the drive's error counter, or a value the
// user deleted), and what it held.
struct Exclusion {
  size_t index = 0;  // in the count's list
  int32_t position = 0;
  int32_t count = 0;
};

// An average as every figure takes it: the total over the samples of the count's list, 0
// without samples. The live figures of a running scan use it as its summary does.
inline double AverageOf(int64_t total, size_t samples) {
  return samples == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(samples);
}

struct CountSummary {
  CountKind kind = CountKind::kC1;
  // The largest readable count left in (0 when there is none) and the first sample holding
  // it.
  int32_t max = 0;
  std::optional<Exclusion> highest;
  // Groove errors: the largest share of errors in the units checked, in per cent.
  double maxPercent = 0.0;
  // The readable counts left in, summed; 64 bits, which a whole disc of the largest counts
  // cannot overflow.
  int64_t total = 0;
  // Every entry of the list. Unreadable positions and left-out samples count too: a position
  // was scanned even where nothing could be counted, and a left-out spike is a sample read
  // with nothing found.
  size_t samples = 0;
  size_t unreadable = 0;
  std::vector<Exclusion> excluded;

  // The total over the samples; 0 without samples.
  double Average() const { return AverageOf(total, samples); }
};

// The figures of one count of a list, leaving out the samples at `leftOut` (indices in the
// list, in any order; an unreadable one stays unreadable).
template <class List>
CountSummary Summarize(const List& samples, CountKind kind, int32_t ScanSample::*count,
                       const std::vector<size_t>& leftOut = {}) {
  CountSummary s;
  s.kind = kind;
  size_t index = 0;
  for (const ScanSample& sample : samples) {
    const size_t at = index++;
    ++s.samples;
    const int32_t value = sample.*count;
    if (value == kUnreadableCount) {
      ++s.unreadable;
      continue;
    }
    bool excluded = false;
    for (const size_t i : leftOut) excluded = excluded || i == at;
    if (excluded) {
      s.excluded.push_back({at, sample.position, value});
      continue;
    }
    s.total += value;
    if (!s.highest || value > s.max) {
      s.max = value;
      s.highest = Exclusion{at, sample.position, value};
    }
    if (kind == CountKind::kGrooveErrors && sample.count3 > 0) {
      const double percent = AtipErrorPercent(value, sample.count3);
      if (percent > s.maxPercent) s.maxPercent = percent;
    }
  }
  return s;
}

// The figures of one count of a test's results.
CountSummary Summarize(const TestResults& results, const CountSeries& series,
                       const std::vector<size_t>& leftOut = {});

// The largest readable count of a list (0 for none).
template <class List>
int32_t MaxCount(const List& samples, int32_t ScanSample::*count) {
  return Summarize(samples, CountKind::kC1, count).max;
}

// Samples left out of a scan's two counts, by index in each count's list.
struct LeftOut {
  std::vector<size_t> first;
  std::vector<size_t> second;
  // They are the spike the drive's error counter reports in both counts at once.
  bool spike = false;

  bool Empty() const { return first.empty() && second.empty(); }
};

// A spike: both counts peak at one equal value above this.
inline constexpr int32_t kSpikeFloor = 180;

// The spike of two counts: when their highest values are equal and above kSpikeFloor, the
// first sample of each with it. Empty otherwise.
LeftOut FindSpike(const CountSummary& first, const CountSummary& second);

// The figures a scan page shows together.
struct ScanSummary {
  bool dvd = false;
  SeriesPair series;
  CountSummary first;
  CountSummary second;
  // DVD error-rate scans: the readings of the drive's error counters.
  uint32_t samplingCount = 0;
  // What `first` and `second` leave out was the drive's spike.
  bool spikeRemoved = false;
};

enum class SpikeRule { kKeep, kRemove };

// The figures of an error-rate scan; with kRemove, leaving out the spike when there is one.
ScanSummary SummarizeErrorRate(const TestResults& results, ErrorRateLayout layout,
                               SpikeRule spike = SpikeRule::kKeep);
// The same leaving out chosen samples (a spike, values the user deleted).
ScanSummary SummarizeErrorRate(const TestResults& results, ErrorRateLayout layout,
                               const LeftOut& leftOut);
// The figures of an ATIP/ADIP scan.
ScanSummary SummarizeGroove(const TestResults& results, bool dvd);

// The samples a summary left out, as LeftOut, to sum them again the same way (a rebuilt
// chart, a verdict of the same set).
LeftOut LeftOutOf(const ScanSummary& summary);
// The same and the first highest sample of the first or the second count ("Delete the highest
// value"); a count without a readable sample leaves nothing more out.
LeftOut LeftOutWithHighest(const ScanSummary& summary, bool first);

}  // namespace dorvex
