/*
 * Judges an error-rate scan against the standard limits by feeding each sample through a
 * VerdictTally. Cd or Dvd builds the limit checks and a rule for each comparable check, naming the
 * list and the count that feed it; Take applies those rules to each sample, and Finish turns the
 * checks and the unreadable positions into pass, fail or not comparable. JudgeCd and JudgeDvd walk
 * the lists in order and pass, for each index, whether the summary left that count out, so the
 * verdict rests on the same samples as the figures shown beside it. The remaining functions write
 * a finished Verdict as lines a person reads, or as the CR LF [VERDICT] section of the raw file.
 */
#include "engines/results/verdict.h"

#include <algorithm>
#include <cctype>

#include "engines/results/chart_points.h"

namespace dorvex {

namespace {

// Every line of the raw [VERDICT] section ends with this, the header line included.
constexpr const char* kVerdictEol = "\r\n";

// A sample counts as unreadable when either of its counts is, and Take records its position
// whichever list it came from.
bool Unreadable(const ScanSample& s) {
  return s.count1 == kUnreadableCount || s.count2 == kUnreadableCount;
}

LimitCheck NewCheck(const char* name, int32_t limit) {
  LimitCheck check;
  check.count = name;
  check.limit = limit;
  return check;
}

// Only readable values above the limit count. The first such sample sets firstPosition, and only a
// strictly larger value replaces the worst, so equal peaks keep the earliest. Example: with limit
// 220, values 230, 255, 255 at positions 10, 20, 30 give exceeded 3, first 10, worst 255 at 20.
void TakeValue(LimitCheck& check, int32_t value, int32_t position) {
  if (value == kUnreadableCount || value <= check.limit) return;
  if (check.exceeded++ == 0) check.firstPosition = position;
  if (value > check.worstCount) {
    check.worstCount = value;
    check.worstPosition = position;
  }
}

// Dvd builds this for a limit whose sum differs from the standard; Finish takes the first such
// reason as the reason for the whole verdict.
LimitCheck NotComparable(const char* name, int32_t limit, std::string reason) {
  LimitCheck check;
  check.count = name;
  check.limit = limit;
  check.comparable = false;
  check.reason = std::move(reason);
  return check;
}

// Example: SumReason("PI", 1, 8) gives "PI summed over 1 ECC block, the limit is for 8 ECC
// blocks".
std::string SumReason(const char* count, int64_t sum, int64_t standard) {
  const auto blocks = [](int64_t n) {
    return std::to_string(n) + (n == 1 ? " ECC block" : " ECC blocks");
  };
  return std::string(count) + " summed over " + blocks(sum) + ", the limit is for " +
         blocks(standard);
}

// A limit of 0 reads "none", as for C2; a check that is not comparable shows its reason in place
// of any tally.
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

// A linear search, made once per sample and count, over the indices the summary left out.
bool Holds(const std::vector<size_t>& indices, size_t index) {
  return std::find(indices.begin(), indices.end(), index) != indices.end();
}

// The samples are read where they are: a list, or a finished test's store (a whole disc of them
// is not copied to be judged). Those at the indices of `leftOut` are left out.
template <typename Samples>
Verdict JudgeCd(const Samples& samples, const LeftOut& leftOut = {}) {
  VerdictTally tally = VerdictTally::Cd();
  size_t index = 0;
  for (const ScanSample& s : samples) {
    const size_t at = index++;
    // C1 and C2 both come from this one list, so each of the two left-out index lists applies to
    // it.
    tally.Take(0, s, {Holds(leftOut.first, at), Holds(leftOut.second, at)});
  }
  return tally.Finish();
}

// One list holds both counts when PI and PIF share one interval (PIF its second count).
template <typename Samples>
Verdict JudgeDvd(const Samples& pi, const Samples& pif, int32_t ScanSample::*pifCount,
                 int64_t piSum, int64_t pifSum, const LeftOut& leftOut = {}) {
  // The member pointer decides the layout: PIF in count2 means the PI list carries it, and the
  // second list is then never walked.
  const bool oneList = pifCount == &ScanSample::count2;
  VerdictTally tally = VerdictTally::Dvd(piSum, pifSum, oneList);
  size_t index = 0;
  for (const ScanSample& s : pi) {
    const size_t at = index++;
    // The second count's left-out indices apply to this list only when it also carries PIF.
    tally.Take(0, s, {Holds(leftOut.first, at), oneList && Holds(leftOut.second, at)});
  }
  if (!oneList) {
    index = 0;
    // A separate PIF list goes in as list 1, and its index restarts at 0 so that it matches
    // leftOut.second.
    for (const ScanSample& s : pif) tally.Take(1, s, {false, Holds(leftOut.second, index++)});
  }
  return tally.Finish();
}

// Copies each excluded sample, all of the first count and then all of the second, so entries of
// one count stay next to each other for the grouping in VerdictRawSection.
void NameLeftOut(Verdict& verdict, const ScanSummary& figures) {
  for (const CountSummary* count : {&figures.first, &figures.second}) {
    for (const Exclusion& e : count->excluded) {
      verdict.leftOut.push_back({CountName(count->kind, figures.dvd), e.position, e.count});
    }
  }
  // The spike label is kept only when something was actually left out.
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

VerdictTally VerdictTally::Cd() {
  VerdictTally tally;
  tally.verdict_.checks = {NewCheck("C1", kC1Limit), NewCheck("C2", kC2Limit)};
  // C1 feeds check 0 and C2 feeds check 1, both from list 0; the last field marks C2 as the second
  // count, so LeaveOut.second skips it.
  tally.rules_ = {{0, 0, &ScanSample::count1, false}, {1, 0, &ScanSample::count2, true}};
  return tally;
}

VerdictTally VerdictTally::Dvd(int64_t piSum, int64_t pifSum, bool oneList) {
  VerdictTally tally;
  tally.verdict_.dvd = true;
  // A sum other than the standard gives a check with no rule, so no sample is held against it;
  // that limit then makes the scan not comparable unless something fails it.
  if (piSum == kStandardPiSum) {
    tally.verdict_.checks.push_back(NewCheck("PI8", kPi8Limit));
    // The rule refers to its check by index, which is the size minus one right after the push.
    tally.rules_.push_back({tally.verdict_.checks.size() - 1, 0, &ScanSample::count1, false});
  } else {
    tally.verdict_.checks.push_back(
        NotComparable("PI8", kPi8Limit, SumReason("PI", piSum, kStandardPiSum)));
  }
  if (pifSum == kStandardPifSum) {
    tally.verdict_.checks.push_back(NewCheck("PIF", kPifLimit));
    // With one list, PIF is the second count of list 0; otherwise it is the first count of list 1.
    tally.rules_.push_back({tally.verdict_.checks.size() - 1, oneList ? 0 : 1,
                            oneList ? &ScanSample::count2 : &ScanSample::count1, true});
  } else {
    tally.verdict_.checks.push_back(
        NotComparable("PIF", kPifLimit, SumReason("PIF", pifSum, kStandardPifSum)));
  }
  return tally;
}

void VerdictTally::Take(int list, const ScanSample& sample, LeaveOut leaveOut) {
  // Set by any sample, even an unreadable one or one whose counts are all left out, so only a
  // tally that took nothing ends as "no samples".
  any_ = true;
  if (Unreadable(sample)) unreadable_.push_back(sample.position);
  for (const Rule& rule : rules_) {
    // A rule reads only samples of its own list, and skips a sample whose count it reads is left
    // out.
    if (rule.list != list || (rule.second ? leaveOut.second : leaveOut.first)) continue;
    TakeValue(verdict_.checks[rule.check], sample.*rule.count, sample.position);
  }
}

// Counts the unreadable positions, each once, and the verdict from the checks: any limit
// exceeded or position unreadable fails; otherwise a limit that could not be compared leaves
// the scan not comparable.
Verdict VerdictTally::Finish() {
  Verdict verdict = std::move(verdict_);
  // Sorting and then removing duplicates makes a position seen in both the PI and the PIF list
  // count once. The first unreadable is the lowest position, not the first one taken: positions
  // 40, 10, 40 give 2 unreadable, the first at 10.
  std::sort(unreadable_.begin(), unreadable_.end());
  unreadable_.erase(std::unique(unreadable_.begin(), unreadable_.end()), unreadable_.end());
  verdict.unreadable = static_cast<int64_t>(unreadable_.size());
  if (!unreadable_.empty()) verdict.firstUnreadable = unreadable_.front();

  // Unreadable positions alone fail the scan, even when every check is within its limit.
  bool exceeded = verdict.unreadable > 0;
  bool comparable = true;
  for (const LimitCheck& c : verdict.checks) {
    exceeded = exceeded || c.exceeded > 0;
    if (!c.comparable) {
      comparable = false;
      if (verdict.reason.empty()) verdict.reason = c.reason;
    }
  }
  // Taking no samples overrides any reason from an earlier check.
  if (!any_) {
    comparable = false;
    verdict.reason = "no samples";
  }
  // Failing outranks being not comparable: an exceeded limit fails the scan even when another
  // limit could not be compared.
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
  return JudgeDvd(pi, pif, pifCount, piSum, pifSum);
}

Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum) {
  // Judges against the figures SummarizeErrorRate gives with SpikeRule::kKeep, so the verdict
  // leaves out whatever those figures leave out.
  return JudgeErrorRate(results, layout, piSum, pifSum,
                        SummarizeErrorRate(results, layout, SpikeRule::kKeep));
}

Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum, const ScanSummary& figures) {
  // The layout's series give both lists and the PIF count; for a CD only the first series is read.
  const SeriesPair series = ErrorRateSeries(layout);
  const LeftOut leftOut = LeftOutOf(figures);
  Verdict verdict = layout.isDvd
                        ? JudgeDvd(series.first.Samples(results), series.second.Samples(results),
                                   series.second.count, piSum, pifSum, leftOut)
                        : JudgeCd(series.first.Samples(results), leftOut);
  // Naming the left-out samples comes after judging and adds them to the verdict; the judging
  // itself skips them through leftOut.
  NameLeftOut(verdict, figures);
  return verdict;
}

const char* VerdictName(VerdictKind kind) {
  switch (kind) {
    case VerdictKind::kPass:
      return "pass";
    case VerdictKind::kFail:
      return "fail";
    // kNotComparable, and any value outside the enum, falls through to "not comparable".
    case VerdictKind::kNotComparable:
      break;
  }
  return "not comparable";
}

std::vector<std::string> VerdictLines(const Verdict& verdict) {
  std::string head = std::string("Verdict: ") + VerdictName(verdict.kind);
  // The reason is shown only for a scan that is not comparable, even when a failing verdict also
  // carries one.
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
  // Spaces become underscores and letters upper case: "not comparable" becomes NOT_COMPARABLE.
  std::transform(result.begin(), result.end(), result.begin(), [](char ch) {
    return ch == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  });
  AppendKey(out, "RESULT", result);
  for (const LimitCheck& c : verdict.checks) {
    AppendKey(out, c.count + "_LIMIT", std::to_string(c.limit));
    if (!c.comparable) {
      // A check that is not comparable gets NA and no first or worst keys.
      AppendKey(out, c.count + "_EXCEEDED", "NA");
      continue;
    }
    AppendKey(out, c.count + "_EXCEEDED", std::to_string(c.exceeded));
    // The first and worst keys appear only when the limit was exceeded, since otherwise they would
    // hold default zeros.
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
