#include "engines/results/verdict.h"

#include <algorithm>
#include <cctype>

#include "engines/results/chart_points.h"

namespace dorvex {

namespace {

constexpr const char* kVerdictEol = "\r\n";

bool Unreadable(const ScanSample& s) {
  return s.count1 == kUnreadableCount || s.count2 == kUnreadableCount;
}

// The samples are read where they are: a list, or a finished test's store (a whole disc of them
// is not copied to be judged). Those at `skip` (indices in the list) are left out.
template <typename Samples>
LimitCheck Check(const char* name, int32_t limit, const Samples& samples,
                 int32_t ScanSample::*count, const std::vector<size_t>& skip = {}) {
  LimitCheck check;
  check.count = name;
  check.limit = limit;
  size_t index = 0;
  for (const ScanSample& s : samples) {
    const size_t at = index++;
    const int32_t value = s.*count;
    if (value == kUnreadableCount || value <= limit) continue;
    if (std::find(skip.begin(), skip.end(), at) != skip.end()) continue;
    if (check.exceeded++ == 0) check.firstPosition = s.position;
    if (value > check.worstCount) {
      check.worstCount = value;
      check.worstPosition = s.position;
    }
  }
  return check;
}

LimitCheck NotComparable(const char* name, int32_t limit, std::string reason) {
  LimitCheck check;
  check.count = name;
  check.limit = limit;
  check.comparable = false;
  check.reason = std::move(reason);
  return check;
}

std::string SumReason(const char* count, int64_t sum, int64_t standard) {
  const auto blocks = [](int64_t n) {
    return std::to_string(n) + (n == 1 ? " ECC block" : " ECC blocks");
  };
  return std::string(count) + " summed over " + blocks(sum) + ", the limit is for " +
         blocks(standard);
}

// Counts the unreadable positions of the lists, each position once, and the verdict from the
// checks: any limit exceeded or position unreadable fails; otherwise a limit that could not be
// compared leaves the scan not comparable.
template <typename Samples>
void Conclude(Verdict& verdict, const Samples& pi, const Samples& pif) {
  std::vector<int32_t> unreadable;
  const auto take = [&unreadable](const Samples& list) {
    for (const ScanSample& s : list) {
      if (Unreadable(s)) unreadable.push_back(s.position);
    }
  };
  take(pi);
  if (&pif != &pi) take(pif);  // one list may hold both counts
  std::sort(unreadable.begin(), unreadable.end());
  unreadable.erase(std::unique(unreadable.begin(), unreadable.end()), unreadable.end());
  verdict.unreadable = static_cast<int64_t>(unreadable.size());
  if (!unreadable.empty()) verdict.firstUnreadable = unreadable.front();

  bool exceeded = verdict.unreadable > 0;
  bool comparable = true;
  for (const LimitCheck& c : verdict.checks) {
    exceeded = exceeded || c.exceeded > 0;
    if (!c.comparable) {
      comparable = false;
      if (verdict.reason.empty()) verdict.reason = c.reason;
    }
  }
  if (pi.empty() && pif.empty()) {
    comparable = false;
    verdict.reason = "no samples";
  }
  if (exceeded) {
    verdict.kind = VerdictKind::kFail;
  } else {
    verdict.kind = comparable ? VerdictKind::kPass : VerdictKind::kNotComparable;
  }
}

std::string CheckLine(const LimitCheck& c, bool dvd) {
  std::string line =
      c.count + (c.limit == 0 ? std::string(" none") : " at most " + std::to_string(c.limit));
  if (!c.comparable) return line + ": not comparable (" + c.reason + ")";
  if (c.exceeded == 0) return line + ": within";
  return line + ": exceeded " + std::to_string(c.exceeded) +
         (c.exceeded == 1 ? " time" : " times") + ", first at " +
         ChartPositionLabel(c.firstPosition, dvd) + ", worst " + std::to_string(c.worstCount) +
         " at " + ChartPositionLabel(c.worstPosition, dvd);
}

void AppendKey(std::string& out, const std::string& key, const std::string& value) {
  out += key;
  out += '=';
  out += value;
  out += kVerdictEol;
}

template <typename Samples>
Verdict JudgeCd(const Samples& samples, const LeftOut& leftOut = {}) {
  Verdict verdict;
  verdict.checks.push_back(Check("C1", kC1Limit, samples, &ScanSample::count1, leftOut.first));
  verdict.checks.push_back(Check("C2", kC2Limit, samples, &ScanSample::count2, leftOut.second));
  Conclude(verdict, samples, samples);
  return verdict;
}

template <typename Samples>
Verdict JudgeDvd(const Samples& pi, const Samples& pif, int32_t ScanSample::*pifCount,
                 int64_t piSum, int64_t pifSum, const LeftOut& leftOut = {}) {
  Verdict verdict;
  verdict.dvd = true;
  verdict.checks.push_back(
      piSum == kStandardPiSum
          ? Check("PI8", kPi8Limit, pi, &ScanSample::count1, leftOut.first)
          : NotComparable("PI8", kPi8Limit, SumReason("PI", piSum, kStandardPiSum)));
  verdict.checks.push_back(
      pifSum == kStandardPifSum
          ? Check("PIF", kPifLimit, pif, pifCount, leftOut.second)
          : NotComparable("PIF", kPifLimit, SumReason("PIF", pifSum, kStandardPifSum)));
  Conclude(verdict, pi, pif);
  return verdict;
}

void NameLeftOut(Verdict& verdict, const ScanSummary& figures) {
  for (const CountSummary* count : {&figures.first, &figures.second}) {
    for (const Exclusion& e : count->excluded) {
      verdict.leftOut.push_back({CountName(count->kind, figures.dvd), e.position, e.count});
    }
  }
  verdict.spikeLeftOut = figures.spikeRemoved && !verdict.leftOut.empty();
}

std::string LeftOutLine(const Verdict& verdict) {
  std::string line = verdict.spikeLeftOut ? "Spike left out: " : "Left out: ";
  for (size_t i = 0; i < verdict.leftOut.size(); ++i) {
    const LeftOutSample& s = verdict.leftOut[i];
    if (i > 0) line += ", ";
    line += s.count + " " + std::to_string(s.value) + " at " +
            ChartPositionLabel(s.position, verdict.dvd);
  }
  return line;
}

}  // namespace

Verdict JudgeCdScan(const SampleList& samples) {
  return JudgeCd(samples);
}

Verdict JudgeDvdScan(const SampleList& pi, const SampleList& pif, int32_t ScanSample::*pifCount,
                     int64_t piSum, int64_t pifSum) {
  return JudgeDvd(pi, pif, pifCount, piSum, pifSum);
}

Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum) {
  return JudgeErrorRate(results, layout, piSum, pifSum,
                        SummarizeErrorRate(results, layout, SpikeRule::kKeep));
}

Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum, const ScanSummary& figures) {
  const SeriesPair series = ErrorRateSeries(layout);
  const LeftOut leftOut = LeftOutOf(figures);
  Verdict verdict = layout.isDvd
                        ? JudgeDvd(series.first.Samples(results), series.second.Samples(results),
                                   series.second.count, piSum, pifSum, leftOut)
                        : JudgeCd(series.first.Samples(results), leftOut);
  NameLeftOut(verdict, figures);
  return verdict;
}

const char* VerdictName(VerdictKind kind) {
  switch (kind) {
    case VerdictKind::kPass:
      return "pass";
    case VerdictKind::kFail:
      return "fail";
    case VerdictKind::kNotComparable:
      break;
  }
  return "not comparable";
}

std::vector<std::string> VerdictLines(const Verdict& verdict) {
  std::string head = std::string("Verdict: ") + VerdictName(verdict.kind);
  if (verdict.kind == VerdictKind::kNotComparable) head += " (" + verdict.reason + ")";
  std::vector<std::string> lines{head};
  for (const LimitCheck& c : verdict.checks) lines.push_back(CheckLine(c, verdict.dvd));
  if (verdict.unreadable > 0) {
    lines.push_back("Unreadable: " + std::to_string(verdict.unreadable) +
                    (verdict.unreadable == 1 ? " position" : " positions") + ", first at " +
                    ChartPositionLabel(verdict.firstUnreadable, verdict.dvd));
  }
  if (!verdict.leftOut.empty()) lines.push_back(LeftOutLine(verdict));
  return lines;
}

std::string VerdictRawSection(const Verdict& verdict) {
  std::string out = "[VERDICT]";
  out += kVerdictEol;
  std::string result = VerdictName(verdict.kind);
  std::transform(result.begin(), result.end(), result.begin(), [](char ch) {
    return ch == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  });
  AppendKey(out, "RESULT", result);
  for (const LimitCheck& c : verdict.checks) {
    AppendKey(out, c.count + "_LIMIT", std::to_string(c.limit));
    if (!c.comparable) {
      AppendKey(out, c.count + "_EXCEEDED", "NA");
      continue;
    }
    AppendKey(out, c.count + "_EXCEEDED", std::to_string(c.exceeded));
    if (c.exceeded == 0) continue;
    AppendKey(out, c.count + "_FIRST", std::to_string(c.firstPosition));
    AppendKey(out, c.count + "_WORST", std::to_string(c.worstPosition));
    AppendKey(out, c.count + "_WORST_COUNT", std::to_string(c.worstCount));
  }
  AppendKey(out, "UNREADABLE", std::to_string(verdict.unreadable));
  if (verdict.unreadable > 0)
    AppendKey(out, "UNREADABLE_FIRST", std::to_string(verdict.firstUnreadable));
  // One key a count, its positions joined by commas.
  for (size_t i = 0; i < verdict.leftOut.size();) {
    const std::string& count = verdict.leftOut[i].count;
    std::string positions;
    for (; i < verdict.leftOut.size() && verdict.leftOut[i].count == count; ++i) {
      if (!positions.empty()) positions += ',';
      positions += std::to_string(verdict.leftOut[i].position);
    }
    AppendKey(out, count + "_LEFT_OUT", positions);
  }
  if (verdict.spikeLeftOut) AppendKey(out, "SPIKE_LEFT_OUT", "1");
  return out;
}

}  // namespace dorvex
