/*
 * Compares two saved scans by reading each file twice: once for its outline, which gives the
 * series of counts that kind carries, and once more by replay, feeding every sample to each
 * SeriesTally of its list and to the verdict tally. Same-named series of two scans of one kind get
 * tallies limited to the positions they share, split into kStretches parts. After both replays,
 * StretchDifference picks for each pair the part whose averages differ most. Two rate curves skip
 * all of this and are matched point by point on their labels.
 */
#include "cli/compare/scan_comparison.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engines/atip/atip_reports.h"

namespace dorvex::cli {

namespace {

// One count of a scan as a series of values: the list that holds it and its place there.
struct Series {
  std::string name;
  SavedList list = SavedList::kSamples;
  SavedScanOutline::Span span;
  // Series built without this member (PI, PIF) keep count1 and read it from their own list.
  int32_t ScanSample::*count = &ScanSample::count1;
  bool percent = false;  // groove scans: errors x 100 / units

  // A sample whose count holds kUnreadableCount is counted apart; it never enters the max, the
  // average or a stretch.
  bool Unreadable(const ScanSample& s) const { return s.*count == kUnreadableCount; }
  double Value(const ScanSample& s) const {
    // Per-cent series ignore `count` for the value and work it out from count1 and count3. Their
    // total in Take still adds the raw count.
    return percent ? AtipErrorPercent(s.count1, s.count3) : static_cast<double>(s.*count);
  }
};

// A DVD error-rate scan leaves out a list with no samples, and a rate curve gives no series at
// all.
std::vector<Series> SeriesOf(const SavedScanOutline& scan) {
  switch (scan.kind) {
    case SavedScanKind::kCdErrorRate:
      return {{"C1", SavedList::kSamples, scan.samples, &ScanSample::count1},
              {"C2", SavedList::kSamples, scan.samples, &ScanSample::count2}};
    case SavedScanKind::kDvdErrorRate: {
      std::vector<Series> series;
      if (scan.pi.samples > 0) series.push_back({"PI", SavedList::kPi, scan.pi});
      if (scan.pif.samples > 0) series.push_back({"PIF", SavedList::kPif, scan.pif});
      return series;
    }
    case SavedScanKind::kCdGroove:
    case SavedScanKind::kDvdGroove:
      // Groove scans: the first series is named by disc type and read as a per cent, the second is
      // count2 as a plain value.
      return {{scan.Dvd() ? "ADER" : "ATER", SavedList::kSamples, scan.samples, &ScanSample::count1,
               true},
              {"Cont.", SavedList::kSamples, scan.samples, &ScanSample::count2}};
    case SavedScanKind::kRateCurve:
      break;
  }
  return {};
}

// The positions two series share: nothing when they share none.
std::optional<std::pair<int32_t, int32_t>> SharedRange(const Series& a, const Series& b) {
  // A side with no samples shares nothing, whatever its first and last hold.
  if (a.span.samples == 0 || b.span.samples == 0) return std::nullopt;
  const int32_t from = std::max(a.span.first, b.span.first);
  const int32_t to = std::min(a.span.last, b.span.last);
  // Example: spans 0..999 and 500..1500 share 500..999; spans that do not overlap give from > to.
  if (from > to) return std::nullopt;
  return std::make_pair(from, to);
}

// A series' figures worked out sample by sample, and the average of each of kStretches equal
// parts of the range it shares with the other scan (NaN where a part has no sample).
class SeriesTally {
 public:
  // Without a shared range the tally gathers only whole-scan figures. With one, width_ is the
  // range's length over kStretches: 500..999 gives 500 / 20 = 25 positions a part.
  SeriesTally(Series series, std::optional<std::pair<int32_t, int32_t>> shared)
      : series_(std::move(series)), shared_(shared) {
    figures_.name = series_.name;
    if (shared_) {
      width_ = (static_cast<double>(shared_->second) - shared_->first + 1) / kStretches;
      sums_.assign(kStretches, 0.0);
      counts_.assign(kStretches, 0);
    }
  }

  SavedList List() const { return series_.list; }

  void Take(const ScanSample& s) {
    if (series_.Unreadable(s)) {
      ++figures_.unreadable;
      return;
    }
    const double v = series_.Value(s);
    figures_.max = std::max(figures_.max, v);
    sum_ += v;
    // The total sums the raw count even for per-cent series, while the max and the average use the
    // per-cent value.
    figures_.total += s.*series_.count;
    ++figures_.samples;
    // Samples outside the shared range count in the figures but in no part.
    if (!shared_ || s.position < shared_->first || s.position > shared_->second) return;
    // The part is (position - first) / width, clamped to the last part so rounding at the top
    // cannot pass the end of sums_. With 500..999, position 737 gives 237 / 25 = 9.48, part 9.
    const auto part = std::min<size_t>(
        kStretches - 1,
        static_cast<size_t>((static_cast<double>(s.position) - shared_->first) / width_));
    sums_[part] += v;
    ++counts_[part];
  }

  CountFigures Figures() const {
    CountFigures f = figures_;
    // With no readable sample the average is 0, not a division by zero.
    f.average = f.samples == 0 ? 0.0 : sum_ / static_cast<double>(f.samples);
    return f;
  }
  double StretchAverage(int part) const {
    const auto i = static_cast<size_t>(part);
    // NaN marks a part with no readable sample, so StretchDifference skips it. Only tallies built
    // with a shared range have parts to index.
    return counts_[i] == 0 ? std::nan("") : sums_[i] / static_cast<double>(counts_[i]);
  }

 private:
  Series series_;
  std::optional<std::pair<int32_t, int32_t>> shared_;
  CountFigures figures_;
  double sum_ = 0;
  double width_ = 0;
  std::vector<double> sums_;
  std::vector<size_t> counts_;
};

std::optional<Difference> StretchDifference(const std::string& name,
                                            std::pair<int32_t, int32_t> shared,
                                            const SeriesTally& a, const SeriesTally& b) {
  const auto [from, to] = shared;
  std::optional<Difference> best;
  const double width = (static_cast<double>(to) - from + 1) / kStretches;
  for (int i = 0; i < kStretches; ++i) {
    const double av = a.StretchAverage(i);
    const double bv = b.StretchAverage(i);
    if (std::isnan(av) || std::isnan(bv)) continue;
    // A later part replaces the best only when its gap is strictly larger, so a tie keeps the
    // earlier part.
    if (best && std::fabs(av - bv) <= std::fabs(best->a - best->b)) continue;
    Difference d;
    d.count = name;
    d.stretch = true;
    // Bounds are rounded from the fractional width, and the last part ends exactly at `to`. With
    // 500..999, part 9 covers 500 + 225 = 725 up to 500 + 250 - 1 = 749.
    d.from = from + static_cast<int32_t>(std::llround(width * i));
    d.to =
        i == kStretches - 1 ? to : from + static_cast<int32_t>(std::llround(width * (i + 1))) - 1;
    d.a = av;
    d.b = bv;
    best = d;
  }
  // Nothing when no part has samples on both sides.
  return best;
}

// The average rate is the plain mean of the points. With no points, all three rates stay 0.
SavedScanSummary RateCurveSummary(const SavedScanOutline& scan) {
  SavedScanSummary summary;
  summary.kind = scan.kind;
  for (const auto& file : scan.files) summary.files.push_back(file.string());
  summary.points = scan.points.size();
  if (!scan.points.empty()) {
    summary.startRate = scan.points.front().rate;
    summary.endRate = scan.points.back().rate;
    double sum = 0;
    for (const RatePoint& p : scan.points) sum += p.rate;
    summary.averageRate = sum / static_cast<double>(scan.points.size());
  }
  return summary;
}

std::vector<Difference> RateDifference(const SavedScanOutline& a, const SavedScanOutline& b) {
  std::map<std::string, double> rates;
  // emplace keeps the first rate of a label that repeats in b.
  for (const RatePoint& p : b.points) rates.emplace(p.label, p.rate);
  std::optional<Difference> best;
  for (const RatePoint& p : a.points) {
    const auto it = rates.find(p.label);
    if (it == rates.end()) continue;
    // Only labels present in both curves count; ties keep the earlier point of a.
    if (best && std::fabs(p.rate - it->second) <= std::fabs(best->a - best->b)) continue;
    best = Difference{"rate", false, 0, 0, p.label, p.rate, it->second};
  }
  if (best) return {*best};
  return {};
}

// The verdict's tally for a scan, or the verdict itself when one cannot be reached.
std::optional<VerdictTally> VerdictTallyOf(const SavedScanOutline& scan,
                                           std::optional<Verdict>& verdict) {
  // A CD error-rate scan always gets a CD tally; kinds other than the two error-rate scans get
  // neither a tally nor a verdict.
  if (scan.kind == SavedScanKind::kCdErrorRate) return VerdictTally::Cd();
  if (scan.kind != SavedScanKind::kDvdErrorRate) return std::nullopt;
  // A DVD scan missing one of its two lists gets a finished verdict at once, with a reason chosen
  // by which list is empty, and no tally.
  if (scan.pi.samples == 0 || scan.pif.samples == 0) {
    Verdict alone;
    alone.dvd = true;
    alone.reason = scan.pi.samples == 0 ? "the PO_ file alone" : "the PI_ file alone";
    verdict = alone;
    return std::nullopt;
  }
  return VerdictTally::Dvd(scan.piSum, scan.pifSum);
}

// Reads the scan's samples again: its summary, and the tallies' stretches.
bool Summarise(const SavedScanOutline& scan, std::vector<SeriesTally>& tallies,
               SavedScanSummary& summary, std::string& error) {
  summary.kind = scan.kind;
  for (const auto& file : scan.files) summary.files.push_back(file.string());
  std::optional<VerdictTally> verdict = VerdictTallyOf(scan, summary.verdict);
  const bool read = ReplaySavedScan(
      scan,
      [&](SavedList list, const ScanSample& s) {
        for (SeriesTally& tally : tallies) {
          if (tally.List() == list) tally.Take(s);
        }
        // The verdict tally gets index 1 for PIF samples and 0 for every other list.
        if (verdict) verdict->Take(list == SavedList::kPif ? 1 : 0, s);
      },
      error, kCompareReader);
  // A failed replay leaves `error` as ReplaySavedScan set it, and the caller returns nothing.
  if (!read) return false;
  bool any = false;
  // first and last cover every series with samples: the lowest first and the highest last. With
  // none, both stay 0.
  for (const Series& series : SeriesOf(scan)) {
    if (series.span.samples == 0) continue;
    summary.first = any ? std::min(summary.first, series.span.first) : series.span.first;
    summary.last = any ? std::max(summary.last, series.span.last) : series.span.last;
    any = true;
  }
  // counts keep the order of `tallies`, which is the order SeriesOf gives.
  for (const SeriesTally& tally : tallies) summary.counts.push_back(tally.Figures());
  summary.piSum = scan.piSum;
  summary.pifSum = scan.pifSum;
  if (verdict) summary.verdict = verdict->Finish();
  return true;
}

}  // namespace

std::optional<Comparison> CompareSavedScans(const std::filesystem::path& a,
                                            const std::filesystem::path& b, std::string& error) {
  // Both outlines are read before any replay; either failing ends the comparison.
  const std::optional<SavedScanOutline> first = OutlineSavedScan(a, error, kCompareReader);
  if (!first) return std::nullopt;
  const std::optional<SavedScanOutline> second = OutlineSavedScan(b, error, kCompareReader);
  if (!second) return std::nullopt;
  Comparison out;
  // Only two rate curves come here. A rate curve against another kind goes on below with no series
  // on its side, and so with no differences.
  if (first->kind == SavedScanKind::kRateCurve && second->kind == SavedScanKind::kRateCurve) {
    out.a = RateCurveSummary(*first);
    out.b = RateCurveSummary(*second);
    out.differences = RateDifference(*first, *second);
    return out;
  }
  // Each count's stretches over the positions it shares with the same count of the other scan.
  const std::vector<Series> as = SeriesOf(*first);
  const std::vector<Series> bs = SeriesOf(*second);
  const bool sameKind = first->kind == second->kind;
  std::vector<SeriesTally> aTallies, bTallies;
  std::vector<std::pair<size_t, size_t>> pairs;
  std::vector<std::pair<int32_t, int32_t>> shared;
  // Every series first gets a tally without a range, so its figures are gathered even when it has
  // no partner.
  for (const Series& sa : as) aTallies.emplace_back(sa, std::nullopt);
  for (const Series& sb : bs) bTallies.emplace_back(sb, std::nullopt);
  // Series pair only between scans of one kind and by equal name. A pair that shares no positions
  // keeps its range-less tallies.
  if (sameKind) {
    for (size_t i = 0; i < as.size(); ++i) {
      for (size_t j = 0; j < bs.size(); ++j) {
        if (as[i].name != bs[j].name) continue;
        if (const auto range = SharedRange(as[i], bs[j])) {
          aTallies[i] = SeriesTally(as[i], range);
          bTallies[j] = SeriesTally(bs[j], range);
          pairs.emplace_back(i, j);
          shared.push_back(*range);
        }
      }
    }
  }
  const auto summarise = [&error](const SavedScanOutline& scan, std::vector<SeriesTally>& tallies,
                                  SavedScanSummary& summary) {
    if (scan.kind != SavedScanKind::kRateCurve) return Summarise(scan, tallies, summary, error);
    summary = RateCurveSummary(scan);
    return true;
  };
  // If the first file fails, the second is not read again.
  if (!summarise(*first, aTallies, out.a) || !summarise(*second, bTallies, out.b))
    return std::nullopt;
  // pairs and shared are filled together, so index k matches in both.
  for (size_t k = 0; k < pairs.size(); ++k) {
    const auto [i, j] = pairs[k];
    if (auto d = StretchDifference(as[i].name, shared[k], aTallies[i], bTallies[j]))
      out.differences.push_back(*d);
  }
  return out;
}

}  // namespace dorvex::cli
