/*
 * Summarizes the two counts of an error-rate or groove scan, and can leave samples out by index.
 * For error rates, a first pass with nothing left out may find a spike, and then a second pass
 * runs without it. LeftOutOf and LeftOutWithHighest build a LeftOut from an existing summary, so
 * it can be summarized again.
 */
#include "engines/results/summary.h"

namespace dorvex {

namespace {

std::vector<size_t> IndicesOf(const std::vector<Exclusion>& excluded) {
  std::vector<size_t> indices;
  indices.reserve(excluded.size());
  for (const Exclusion& e : excluded) indices.push_back(e.index);
  return indices;
}

}  // namespace

CountSummary Summarize(const TestResults& results, const CountSeries& series,
                       const std::vector<size_t>& leftOut) {
  return Summarize(series.Samples(results), series.kind, series.count, leftOut);
}

// A spike needs both counts to have a highest sample, with equal maxima above kSpikeFloor. For
// example, maxima of 500 and 500 mark both samples, while 500 and 480 mark none.
LeftOut FindSpike(const CountSummary& first, const CountSummary& second) {
  LeftOut spike;
  if (!first.highest || !second.highest) return spike;
  if (first.max != second.max || first.max <= kSpikeFloor) return spike;
  spike.first.push_back(first.highest->index);
  spike.second.push_back(second.highest->index);
  spike.spike = true;
  return spike;
}

ScanSummary SummarizeErrorRate(const TestResults& results, ErrorRateLayout layout,
                               const LeftOut& leftOut) {
  ScanSummary s;
  s.dvd = layout.isDvd;
  s.series = ErrorRateSeries(layout);
  s.first = Summarize(results, s.series.first, leftOut.first);
  s.second = Summarize(results, s.series.second, leftOut.second);
  // The sampling count is loaded only for a DVD; a CD summary keeps its default.
  if (layout.isDvd) s.samplingCount = results.samplingCount.load();
  // Set only when the spike rule applied and at least one count actually excluded something.
  s.spikeRemoved = leftOut.spike && !(s.first.excluded.empty() && s.second.excluded.empty());
  return s;
}

ScanSummary SummarizeErrorRate(const TestResults& results, ErrorRateLayout layout,
                               SpikeRule spike) {
  ScanSummary s = SummarizeErrorRate(results, layout, LeftOut{});
  if (spike == SpikeRule::kKeep) return s;
  const LeftOut found = FindSpike(s.first, s.second);
  // The second pass runs only when a spike was found; otherwise the first summary is returned as
  // is.
  return found.Empty() ? s : SummarizeErrorRate(results, layout, found);
}

ScanSummary SummarizeGroove(const TestResults& results, bool dvd) {
  ScanSummary s;
  s.dvd = dvd;
  s.series = GrooveSeries();
  s.first = Summarize(results, s.series.first);
  s.second = Summarize(results, s.series.second);
  return s;
}

LeftOut LeftOutOf(const ScanSummary& summary) {
  LeftOut leftOut;
  leftOut.first = IndicesOf(summary.first.excluded);
  leftOut.second = IndicesOf(summary.second.excluded);
  leftOut.spike = summary.spikeRemoved;
  return leftOut;
}

LeftOut LeftOutWithHighest(const ScanSummary& summary, bool first) {
  LeftOut leftOut = LeftOutOf(summary);
  const CountSummary& count = first ? summary.first : summary.second;
  // Adds the chosen count's highest sample to what is already left out; nothing is added when that
  // count has none.
  if (count.highest) (first ? leftOut.first : leftOut.second).push_back(count.highest->index);
  return leftOut;
}

}  // namespace dorvex
