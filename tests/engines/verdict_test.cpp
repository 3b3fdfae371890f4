/*
 * Tests the pass, fail and not-comparable verdict on error-rate scans: CD C1/C2 limits, DVD
 * PI8/PIF limits in both sample layouts, the text lines and raw section the verdict is shown with,
 * and its agreement with the summary figures beside it. Each test builds sample lists directly,
 * passes them to JudgeCdScan, JudgeDvdScan or JudgeErrorRate, and compares the verdict's kind,
 * per-limit checks and texts.
 */
#include "engines/results/verdict.h"

#include <gtest/gtest.h>

namespace dorvex {
namespace {

// Samples holding this mark count as unreadable positions, never as error counts above a limit.
constexpr int32_t kU = kUnreadableCount;

// The verdict at each limit, one sample list per case.
TEST(Verdict, CdAtTheLimits) {
  // The expected exceed counts follow the order of the checks: C1 first, C2 second.
  const struct {
    const char* name;
    SampleList samples;
    VerdictKind kind;
    int64_t c1Exceeded, c2Exceeded, unreadable;
  } cases[] = {
      {"C1 220 passes", {{0, 12, 0, 0}, {75, 220, 0, 0}}, VerdictKind::kPass, 0, 0, 0},
      {"C1 221 fails", {{0, 12, 0, 0}, {75, 221, 0, 0}}, VerdictKind::kFail, 1, 0, 0},
      {"any C2 fails", {{0, 3, 1, 0}, {75, 0, 0, 0}}, VerdictKind::kFail, 0, 1, 0},
      {"unreadable fails", {{0, 1, 0, 0}, {75, kU, kU, 0}}, VerdictKind::kFail, 0, 0, 1},
      {"no samples", {}, VerdictKind::kNotComparable, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Verdict v = JudgeCdScan(c.samples);
    EXPECT_EQ(v.kind, c.kind) << c.name;
    // Two checks come back even for an empty list, so the "no samples" case can index both.
    ASSERT_EQ(v.checks.size(), 2u) << c.name;
    EXPECT_EQ(v.checks[0].exceeded, c.c1Exceeded) << c.name;
    EXPECT_EQ(v.checks[1].exceeded, c.c2Exceeded) << c.name;
    EXPECT_EQ(v.unreadable, c.unreadable) << c.name;
  }
}

TEST(Verdict, DvdAtTheLimitsInBothLayouts) {
  const struct {
    const char* name;
    SampleList pi;   // PI in the first count; PIF in the second when `pif` is empty
    SampleList pif;  // separate intervals: PIF in the first count
    // The number of ECC blocks each count is summed over; only PI over 8 and PIF over 1 match the
    // limits. A check with another sum is not comparable, yet a comparable check above its limit
    // or an unreadable spot still fails the scan.
    int64_t piSum, pifSum;
    VerdictKind kind;
  } cases[] = {
      {"PI8 280 and PIF 4 pass (separate)",
       {{0, 280, 0, 0}},
       {{0, 4, 0, 0}},
       8,
       1,
       VerdictKind::kPass},
      {"PI8 281 fails", {{0, 281, 0, 0}}, {{0, 4, 0, 0}}, 8, 1, VerdictKind::kFail},
      {"PIF 5 fails", {{0, 280, 0, 0}}, {{16, 5, 0, 0}}, 8, 1, VerdictKind::kFail},
      {"unreadable PIF fails", {{0, 2, 0, 0}}, {{16, kU, 0, 0}}, 8, 1, VerdictKind::kFail},
      {"PI sum 16 is not comparable",
       {{0, 281, 0, 0}},
       {{0, 4, 0, 0}},
       16,
       1,
       VerdictKind::kNotComparable},
      {"PIF sum 8 is not comparable", {{0, 20, 3, 0}}, {}, 8, 8, VerdictKind::kNotComparable},
      {"but a PI above its limit still fails", {{0, 281, 9, 0}}, {}, 8, 8, VerdictKind::kFail},
      {"and so does an unreadable spot", {{0, kU, kU, 0}}, {}, 2, 2, VerdictKind::kFail},
  };
  for (const auto& c : cases) {
    // With one interval the same list carries PI in count1 and PIF in count2; with separate
    // intervals the PIF list carries PIF in count1.
    const Verdict v = c.pif.empty()
                          ? JudgeDvdScan(c.pi, c.pi, &ScanSample::count2, c.piSum, c.pifSum)
                          : JudgeDvdScan(c.pi, c.pif, &ScanSample::count1, c.piSum, c.pifSum);
    EXPECT_EQ(v.kind, c.kind) << c.name;
    EXPECT_TRUE(v.dvd) << c.name;
  }
}

TEST(Verdict, SaysWhereAndHowOften) {
  // Three seconds above the C1 limit, the worst in the middle; one unreadable second.
  const SampleList samples = {{0, 5, 0, 0},       {75, 230, 0, 0},  {150, 400, 0, 0},
                              {225, 400, 0, 0},   {300, 221, 0, 0}, {375, kU, kU, 0},
                              {4500 * 5, 2, 0, 0}};
  const Verdict v = JudgeCdScan(samples);
  EXPECT_EQ(v.kind, VerdictKind::kFail);
  // Four samples, at 75, 150, 225 and 300, are above 220, and each is counted once.
  EXPECT_EQ(v.checks[0].exceeded, 4);
  EXPECT_EQ(v.checks[0].firstPosition, 75);
  EXPECT_EQ(v.checks[0].worstPosition, 150);  // the earliest of two equal worst
  EXPECT_EQ(v.checks[0].worstCount, 400);
  EXPECT_EQ(v.firstUnreadable, 375);
  // Shown CD positions add the 150-block offset: 75 + 150 = 225 blocks, at 75 per second, is
  // 00:03:00, and 375 + 150 = 525 is 00:07:00.
  EXPECT_EQ(VerdictLines(v), (std::vector<std::string>{
                                 "Verdict: fail",
                                 "C1 at most 220: exceeded 4 times, first at 00:03:00, worst "
                                 "400 at 00:04:00",
                                 "C2 none: within",
                                 "Unreadable: 1 position, first at 00:07:00",
                             }));
  // The raw section keeps bare positions with CRLF line ends; C2 shows a limit of 0, since any C2
  // fails.
  EXPECT_EQ(VerdictRawSection(v),
            "[VERDICT]\r\nRESULT=FAIL\r\nC1_LIMIT=220\r\nC1_EXCEEDED=4\r\nC1_FIRST=75\r\n"
            "C1_WORST=150\r\nC1_WORST_COUNT=400\r\nC2_LIMIT=0\r\nC2_EXCEEDED=0\r\n"
            "UNREADABLE=1\r\nUNREADABLE_FIRST=375\r\n");
}

TEST(Verdict, NotComparableSaysWhyWithDvdAddresses) {
  const SampleList pi = {{0x2A000, 20, 0, 0}};
  const SampleList pif = {{0x2A010, 6, 0, 0}};
  // A PI sum of 4 leaves the PI check not comparable, but the PIF of 6 is above 4, so the scan
  // still fails; DVD positions are shown in hex.
  const Verdict v = JudgeDvdScan(pi, pif, &ScanSample::count1, 4, 1);
  EXPECT_EQ(VerdictLines(v),
            (std::vector<std::string>{
                "Verdict: fail",
                "PI8 at most 280: not comparable (PI summed over 4 ECC blocks, the limit is for "
                "8 ECC blocks)",
                "PIF at most 4: exceeded 1 time, first at 2A010, worst 6 at 2A010",
            }));
  // With PIF within its limit nothing fails, so the whole verdict becomes not comparable and gives
  // the reason.
  const Verdict fine = JudgeDvdScan(pi, {{0x2A010, 1, 0, 0}}, &ScanSample::count1, 4, 1);
  EXPECT_EQ(VerdictLines(fine).front(),
            "Verdict: not comparable (PI summed over 4 ECC blocks, the limit is for 8 ECC "
            "blocks)");
  EXPECT_NE(VerdictRawSection(fine).find("RESULT=NOT_COMPARABLE\r\nPI8_LIMIT=280\r\n"
                                         "PI8_EXCEEDED=NA\r\n"),
            std::string::npos);
}

// The verdict stands on the samples behind the figures shown beside it: with the spike left
// out of the figures it is left out of the verdict too, and the verdict names it.
TEST(Verdict, AgreesWithTheFiguresBesideIt) {
  // A worn CD-R: C1 up to 20, C2 in 202 seconds, and one spike of 260 in both counts.
  TestResults cd;
  for (int32_t i = 0; i < 300; ++i) {
    const bool spike = i == 100;
    // C1 runs 0 to 20 (i % 21) and C2 is 1 for i below 203; the spike at i = 100 sits at position
    // 150 + 7500 = 7650.
    cd.cdSamples.push_back({150 + 75 * i, spike ? 260 : i % 21, spike ? 260 : (i < 203), 0});
  }
  // A DVD with separate intervals, the spike in the PI and the PIF list.
  TestResults dvd;
  for (int32_t i = 0; i < 40; ++i) {
    // The PI spike is at 128 * 7 = 896 and the PIF spike at 16 * 9 = 144, one in each list.
    dvd.piSamples.push_back({128 * i, i == 7 ? 300 : 30, 0, 0});
    dvd.pifSamples.push_back({16 * i, i == 9 ? 300 : i % 5, 0, 0});
  }
  const struct {
    const char* name;
    const TestResults& results;
    ErrorRateLayout layout;
  } scans[] = {{"CD", cd, {false, true}}, {"DVD", dvd, {true, false}}};
  for (const auto& scan : scans) {
    for (const SpikeRule rule : {SpikeRule::kKeep, SpikeRule::kRemove}) {
      const ScanSummary figures = SummarizeErrorRate(scan.results, scan.layout, rule);
      EXPECT_EQ(figures.spikeRemoved, rule == SpikeRule::kRemove) << scan.name;
      // Passing the figures makes the verdict leave out the same samples the figures left out.
      const Verdict v = JudgeErrorRate(scan.results, scan.layout, 8, 1, figures);
      ASSERT_EQ(v.checks.size(), 2u);
      const CountSummary* counts[] = {&figures.first, &figures.second};
      for (size_t i = 0; i < 2; ++i) {
        const LimitCheck& check = v.checks[i];
        const CountSummary& count = *counts[i];
        // A check exceeds exactly when the shown maximum is above its limit, and its worst is that
        // maximum.
        EXPECT_EQ(check.exceeded > 0, count.max > check.limit) << scan.name << " " << check.count;
        if (check.exceeded > 0) {
          EXPECT_EQ(check.worstCount, count.max) << scan.name;
        }
      }
      EXPECT_EQ(v.spikeLeftOut, rule == SpikeRule::kRemove) << scan.name;
    }
  }

  const ScanSummary figures = SummarizeErrorRate(cd, {false, true}, SpikeRule::kRemove);
  EXPECT_EQ(figures.first.max, 20);
  // Of the 203 C2 samples the spike is left out, leaving 202 ones.
  EXPECT_EQ(figures.second.total, 202);
  const Verdict v = JudgeErrorRate(cd, {false, true}, 8, 1, figures);
  EXPECT_EQ(VerdictLines(v), (std::vector<std::string>{
                                 "Verdict: fail",
                                 "C1 at most 220: within",
                                 "C2 none: exceeded 202 times, first at 00:04:00, worst 1 at "
                                 "00:04:00",
                                 "Spike left out: C1 260 at 01:44:00, C2 260 at 01:44:00",
                             }));
  const std::string raw = VerdictRawSection(v);
  EXPECT_NE(raw.find("C1_EXCEEDED=0\r\n"), std::string::npos);
  // Left-out positions are written raw, without the 150-block offset.
  EXPECT_NE(raw.find("C1_LEFT_OUT=7650\r\nC2_LEFT_OUT=7650\r\nSPIKE_LEFT_OUT=1\r\n"),
            std::string::npos);
  // Without anything left out the verdict is the one of all the samples.
  const Verdict all = JudgeErrorRate(cd, {false, true}, 8, 1);
  // Kept, the 260 spike is the one C1 above 220 and the 203rd C2.
  EXPECT_EQ(all.checks[0].exceeded, 1);
  EXPECT_EQ(all.checks[1].exceeded, 203);
  EXPECT_TRUE(all.leftOut.empty());
  EXPECT_EQ(VerdictRawSection(all).find("LEFT_OUT"), std::string::npos);
}

}  // namespace
}  // namespace dorvex
