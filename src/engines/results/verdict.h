#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/frame/scan_sample.h"
#include "engines/frame/test_results.h"
#include "engines/results/result_files.h"
#include "engines/results/summary.h"

// The verdict of an error-rate scan against the standard limits: C1 at most 220 per second and
// no C2 on a CD; PI at most 280 per 8 ECC blocks and PIF at most 4 per ECC block on a DVD. An
// unreadable position always fails; a limit whose samples are summed otherwise than the
// standard assumes is not comparable.
namespace dorvex {

inline constexpr int32_t kC1Limit = 220;
inline constexpr int32_t kC2Limit = 0;
inline constexpr int32_t kPi8Limit = 280;
inline constexpr int32_t kPifLimit = 4;
inline constexpr int64_t kStandardPiSum = 8;
inline constexpr int64_t kStandardPifSum = 1;

enum class VerdictKind { kPass, kFail, kNotComparable };

// One standard limit held against one count of the scan.
struct LimitCheck {
  std::string count;  // "C1", "C2", "PI8", "PIF"
  int32_t limit = 0;  // the highest count allowed
  // The samples are summed as the limit assumes; otherwise `reason` says how they differ.
  bool comparable = true;
  std::string reason;
  // Samples above the limit, the first of them and the highest (the earliest of equals).
  int64_t exceeded = 0;
  int32_t firstPosition = 0;
  int32_t worstPosition = 0;
  int32_t worstCount = 0;
};

// A sample the verdict left out, as the figures beside it did.
struct LeftOutSample {
  std::string count;  // "C1", "C2", "PI", "PIF"
  int32_t position = 0;
  int32_t value = 0;
};

struct Verdict {
  VerdictKind kind = VerdictKind::kNotComparable;
  bool dvd = false;
  std::vector<LimitCheck> checks;
  // Samples left out of the judging, and whether they were the drive's spike.
  std::vector<LeftOutSample> leftOut;
  bool spikeLeftOut = false;
  // Positions the drive could not read (counted once each) and the first of them.
  int64_t unreadable = 0;
  int32_t firstUnreadable = 0;
  // Why the scan is not comparable, when it is not.
  std::string reason;
};

// A verdict worked out sample by sample, for samples that are not kept (a saved scan read as
// it goes by). Samples are taken in their list's order, as the judging of a list takes them.
class VerdictTally {
 public:
  // C1 and C2 of the samples of one list.
  static VerdictTally Cd();
  // PI in the first count of the first list's samples, PIF in the first count of the second
  // list's, or in the second count of the first list's when one list holds both.
  static VerdictTally Dvd(int64_t piSum, int64_t pifSum, bool oneList = false);

  // `list` 0: CD samples or PI samples; 1: PIF samples. `leaveOut` names which of the two
  // counts (C1/PI first, C2/PIF second) of this sample are left out, such as a removed spike.
  struct LeaveOut {
    bool first = false, second = false;
  };
  void Take(int list, const ScanSample& sample, LeaveOut leaveOut);
  void Take(int list, const ScanSample& sample) { Take(list, sample, LeaveOut{}); }
  Verdict Finish();

 private:
  struct Rule {
    size_t check;
    int list;
    int32_t ScanSample::*count;
    bool second;  // the C2/PIF count rather than C1/PI
  };
  Verdict verdict_;
  std::vector<Rule> rules_;
  std::vector<int32_t> unreadable_;
  bool any_ = false;
};

// The verdict of a CD scan (position, C1, C2 per second).
Verdict JudgeCdScan(const SampleList& samples);
// The verdict of a DVD scan: PI in the first count of `pi`, PIF in `pifCount` of `pif` (the
// same list with its second count when both share one interval), summed over `piSum` and
// `pifSum` ECC blocks.
Verdict JudgeDvdScan(const SampleList& pi, const SampleList& pif, int32_t ScanSample::*pifCount,
                     int64_t piSum, int64_t pifSum);
// The verdict of the lists an error-rate scan filled.
Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum);
// The verdict of the samples behind `figures` (see SummarizeErrorRate): what they left out,
// such as a removed spike, the verdict leaves out too and names.
Verdict JudgeErrorRate(const TestResults& results, ErrorRateLayout layout, int64_t piSum,
                       int64_t pifSum, const ScanSummary& figures);

// "pass", "fail" or "not comparable".
const char* VerdictName(VerdictKind kind);
// The verdict as a person reads it, one line each: "Verdict: fail", then a line per limit
// ("C1 at most 220: exceeded 3 times, first at 04:27:50, worst 255 at 10:02:00"), the
// unreadable positions when there are any, and the samples left out ("Spike left out: C1 260 at
// 10:02:00, C2 260 at 10:02:00"). Positions as the charts label them.
std::vector<std::string> VerdictLines(const Verdict& verdict);
// The [VERDICT] section of the raw file, with CR LF line ends (positions as LBAs in decimal); a
// left-out sample is named by a key of its count ("C1_LEFT_OUT=40500").
std::string VerdictRawSection(const Verdict& verdict);

}  // namespace dorvex
