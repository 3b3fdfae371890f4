#include "cli/compare/scan_comparison.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engines/atip/atip_reports.h"
#include "engines/results/summary.h"

namespace dorvex::cli {

namespace {

// One count of a scan as a series of values, with the samples it comes from.
struct Series {
  std::string name;
  const SampleList* samples = nullptr;
  CountKind kind = CountKind::kC1;
  int32_t ScanSample::*count = &ScanSample::count1;
  bool percent = false;  // groove scans: errors x 100 / units

  bool Unreadable(const ScanSample& s) const { return s.*count == kUnreadableCount; }
  double Value(const ScanSample& s) const {
    return percent ? AtipErrorPercent(s.count1, s.count3) : static_cast<double>(s.*count);
  }
};

std::vector<Series> SeriesOf(const SavedScan& scan) {
  switch (scan.kind) {
    case SavedScanKind::kCdErrorRate:
      return {{"C1", &scan.samples, CountKind::kC1, &ScanSample::count1},
              {"C2", &scan.samples, CountKind::kC2, &ScanSample::count2}};
    case SavedScanKind::kDvdErrorRate: {
      std::vector<Series> series;
      // Both lists hold their count in the first field, however the files were laid out.
      if (!scan.pi.empty()) series.push_back({"PI", &scan.pi, CountKind::kPi});
      if (!scan.pif.empty()) series.push_back({"PIF", &scan.pif, CountKind::kPif});
      return series;
    }
    case SavedScanKind::kCdGroove:
    case SavedScanKind::kDvdGroove:
      return {{scan.Dvd() ? "ADER" : "ATER", &scan.samples, CountKind::kGrooveErrors,
               &ScanSample::count1, true},
              {"Cont.", &scan.samples, CountKind::kContinuousErrors, &ScanSample::count2}};
    case SavedScanKind::kRateCurve:
      break;
  }
  return {};
}

// The figures of the shared summary; compare averages over the readable samples alone (two
// scans with different unreadable stretches still compare), and the groove errors' average is
// that of their percentages.
CountFigures Figures(const Series& series) {
  const CountSummary s = Summarize(*series.samples, series.kind, series.count);
  CountFigures f;
  f.name = series.name;
  f.max = series.percent ? s.maxPercent : s.max;
  f.total = s.total;
  f.unreadable = static_cast<int64_t>(s.unreadable);
  f.samples = s.samples - s.unreadable;
  if (!series.percent) {
    f.average = AverageOf(s.total, f.samples);
    return f;
  }
  double sum = 0;
  for (const ScanSample& x : *series.samples) {
    if (!series.Unreadable(x)) sum += series.Value(x);
  }
  f.average = f.samples == 0 ? 0.0 : sum / static_cast<double>(f.samples);
  return f;
}

Verdict JudgeSaved(const SavedScan& scan) {
  if (scan.kind == SavedScanKind::kCdErrorRate) return JudgeCdScan(scan.samples);
  if (scan.pi.empty() || scan.pif.empty()) {
    Verdict verdict;
    verdict.dvd = true;
    verdict.reason = scan.pi.empty() ? "the PO_ file alone" : "the PI_ file alone";
    return verdict;
  }
  return JudgeDvdScan(scan.pi, scan.pif, &ScanSample::count1, scan.piSum, scan.pifSum);
}

// The average of each of kStretches equal parts of [from, to] (NaN where a part has no
// sample).
std::vector<double> StretchAverages(const Series& series, int32_t from, int32_t to) {
  std::vector<double> sums(kStretches, 0.0);
  std::vector<size_t> counts(kStretches, 0);
  const double width = (static_cast<double>(to) - from + 1) / kStretches;
  for (const ScanSample& s : *series.samples) {
    if (s.position < from || s.position > to || series.Unreadable(s)) continue;
    const auto part = std::min<size_t>(
        kStretches - 1, static_cast<size_t>((static_cast<double>(s.position) - from) / width));
    sums[part] += series.Value(s);
    ++counts[part];
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    sums[i] = counts[i] == 0 ? std::nan("") : sums[i] / static_cast<double>(counts[i]);
  }
  return sums;
}

std::pair<int32_t, int32_t> Span(const Series& series) {
  const SampleList& s = *series.samples;
  int32_t lo = s.front().position, hi = lo;
  for (const ScanSample& x : s) {
    lo = std::min(lo, x.position);
    hi = std::max(hi, x.position);
  }
  return {lo, hi};
}

std::optional<Difference> StretchDifference(const Series& a, const Series& b) {
  if (a.samples->empty() || b.samples->empty()) return std::nullopt;
  const auto [aLo, aHi] = Span(a);
  const auto [bLo, bHi] = Span(b);
  const int32_t from = std::max(aLo, bLo);
  const int32_t to = std::min(aHi, bHi);
  if (from > to) return std::nullopt;
  const std::vector<double> av = StretchAverages(a, from, to);
  const std::vector<double> bv = StretchAverages(b, from, to);
  std::optional<Difference> best;
  const double width = (static_cast<double>(to) - from + 1) / kStretches;
  for (int i = 0; i < kStretches; ++i) {
    if (std::isnan(av[i]) || std::isnan(bv[i])) continue;
    if (best && std::fabs(av[i] - bv[i]) <= std::fabs(best->a - best->b)) continue;
    Difference d;
    d.count = a.name;
    d.stretch = true;
    d.from = from + static_cast<int32_t>(std::llround(width * i));
    d.to =
        i == kStretches - 1 ? to : from + static_cast<int32_t>(std::llround(width * (i + 1))) - 1;
    d.a = av[i];
    d.b = bv[i];
    best = d;
  }
  return best;
}

}  // namespace

SavedScanSummary Summarise(const SavedScan& scan) {
  SavedScanSummary summary;
  summary.kind = scan.kind;
  for (const auto& file : scan.files) summary.files.push_back(file.string());
  if (scan.kind == SavedScanKind::kRateCurve) {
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
  bool any = false;
  for (const Series& series : SeriesOf(scan)) {
    summary.counts.push_back(Figures(series));
    if (series.samples->empty()) continue;
    const auto [lo, hi] = Span(series);
    summary.first = any ? std::min(summary.first, lo) : lo;
    summary.last = any ? std::max(summary.last, hi) : hi;
    any = true;
  }
  summary.piSum = scan.piSum;
  summary.pifSum = scan.pifSum;
  if (scan.kind == SavedScanKind::kCdErrorRate || scan.kind == SavedScanKind::kDvdErrorRate) {
    summary.verdict = JudgeSaved(scan);
  }
  return summary;
}

std::vector<Difference> WhereTheyDiffer(const SavedScan& a, const SavedScan& b) {
  std::vector<Difference> out;
  if (a.kind != b.kind) return out;
  if (a.kind == SavedScanKind::kRateCurve) {
    std::map<std::string, double> rates;
    for (const RatePoint& p : b.points) rates.emplace(p.label, p.rate);
    std::optional<Difference> best;
    for (const RatePoint& p : a.points) {
      const auto it = rates.find(p.label);
      if (it == rates.end()) continue;
      if (best && std::fabs(p.rate - it->second) <= std::fabs(best->a - best->b)) continue;
      best = Difference{"rate", false, 0, 0, p.label, p.rate, it->second};
    }
    if (best) out.push_back(*best);
    return out;
  }
  const std::vector<Series> as = SeriesOf(a);
  const std::vector<Series> bs = SeriesOf(b);
  for (const Series& sa : as) {
    for (const Series& sb : bs) {
      if (sa.name != sb.name) continue;
      if (auto d = StretchDifference(sa, sb)) out.push_back(*d);
    }
  }
  return out;
}

}  // namespace dorvex::cli
