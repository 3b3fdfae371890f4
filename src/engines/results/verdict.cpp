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

LimitCheck NewCheck(const char* name, int32_t limit) {
  LimitCheck check;
  check.count = name;
  check.limit = limit;
  return check;
}

void TakeValue(LimitCheck& check, int32_t value, int32_t position) {
  if (value == kUnreadableCount || value <= check.limit) return;
  if (check.exceeded++ == 0) check.firstPosition = position;
  if (value > check.worstCount) {
    check.worstCount = value;
    check.worstPosition = position;
  }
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

// The samples are read where they are: a list, or a finished test's store (a whole disc of them
// is not copied to be judged).
template <typename Samples>
Verdict JudgeCd(const Samples& samples) {
  VerdictTally tally = VerdictTally::Cd();
  for (const ScanSample& s : samples) tally.Take(0, s);
  return tally.Finish();
}

// One list holds both counts when PI and PIF share one interval (PIF its second count).
template <typename Samples>
Verdict JudgeDvd(const Samples& pi, const Samples& pif, int64_t piSum, int64_t pifSum) {
  const bool oneList = &pi == &pif;
  VerdictTally tally = VerdictTally::Dvd(piSum, pifSum, oneList);
  for (const ScanSample& s : pi) tally.Take(0, s);
  if (!oneList) {
    for (const ScanSample& s : pif) tally.Take(1, s);
  }
  return tally.Finish();
}

}  // namespace

VerdictTally VerdictTally::Cd() {
  VerdictTally tally;
  tally.verdict_.checks = {NewCheck("C1", kC1Limit), NewCheck("C2", kC2Limit)};
  tally.rules_ = {{0, 0, &ScanSample::count1}, {1, 0, &ScanSample::count2}};
  return tally;
}

VerdictTally VerdictTally::Dvd(int64_t piSum, int64_t pifSum, bool oneList) {
  VerdictTally tally;
  tally.verdict_.dvd = true;
  if (piSum == kStandardPiSum) {
    tally.verdict_.checks.push_back(NewCheck("PI8", kPi8Limit));
    tally.rules_.push_back({tally.verdict_.checks.size() - 1, 0, &ScanSample::count1});
  } else {
    tally.verdict_.checks.push_back(
        NotComparable("PI8", kPi8Limit, SumReason("PI", piSum, kStandardPiSum)));
  }
  if (pifSum == kStandardPifSum) {
    tally.verdict_.checks.push_back(NewCheck("PIF", kPifLimit));
    tally.rules_.push_back({tally.verdict_.checks.size() - 1, oneList ? 0 : 1,
                            oneList ? &ScanSample::count2 : &ScanSample::count1});
  } else {
    tally.verdict_.checks.push_back(
        NotComparable("PIF", kPifLimit, SumReason("PIF", pifSum, kStandardPifSum)));
  }
  return tally;
}

void VerdictTally::Take(int list, const ScanSample& sample) {
  any_ = true;
  if (Unreadable(sample)) unreadable_.push_back(sample.position);
  for (const Rule& rule : rules_) {
    if (rule.list == list)
      TakeValue(verdict_.checks[rule.check], sample.*rule.count, sample.position);
  }
}

// Counts the unreadable positions, each once, and the verdict from the checks: any limit
// exceeded or position unreadable fails; otherwise a limit that could not be compared leaves
// the scan not comparable.
Verdict VerdictTally::Finish() {
  Verdict verdict = std::move(verdict_);
  std::sort(unreadable_.begin(), unreadable_.end());
  unreadable_.erase(std::unique(unreadable_.begin(), unreadable_.end()), unreadable_.end());
  verdict.unreadable = static_cast<int64_t>(unreadable_.size());
  if (!unreadable_.empty()) verdict.firstUnreadable = unreadable_.front();

  bool exceeded = verdict.unreadable > 0;
  bool comparable = true;
  for (const LimitCheck& c : verdict.checks) {
    exceeded = exceeded || c.exceeded > 0;
    if (!c.comparable) {
      comparable = false;
      if (verdict.reason.empty()) verdict.reason = c.reason;
    }
  }
  if (!any_) {
    comparable = false;
    verdict.reason = "no samples";
  }
  if (exceeded) {
    verdict.kind = VerdictKind::kFail;
  } else {
    verdict.kind = comparable ? VerdictKind::kPass : VerdictKind::kNotComparable;
  }
  return verdict;
}

Verdict JudgeCdScan(const SampleList& samples) {
  return JudgeCd(samples);
}

Verdict JudgeDvdScan(const SampleList& pi, const SampleList& pif, int32_t ScanSample::*pifCount,
                     int64_t piSum, int64_t pifSum) {
  if (pifCount == &ScanSample::count2) return JudgeDvd(pi, pi, piSum, pifSum);
  return JudgeDvd(pi, pif, piSum, pifSum);
}

Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum) {
  if (!layout.isDvd) return JudgeCd(results.cdSamples);
  if (layout.sameSumInterval)
    return JudgeDvd(results.dvdSamples, results.dvdSamples, piSum, pifSum);
  return JudgeDvd(results.piSamples, results.pifSamples, piSum, pifSum);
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
  return out;
}

}  // namespace dorvex
