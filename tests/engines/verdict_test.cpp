#include "engines/results/verdict.h"

#include <gtest/gtest.h>

namespace dorvex {
namespace {

constexpr int32_t kU = kUnreadableCount;

// The verdict at each limit, one sample list per case.
TEST(Verdict, CdAtTheLimits) {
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
  EXPECT_EQ(v.checks[0].exceeded, 4);
  EXPECT_EQ(v.checks[0].firstPosition, 75);
  EXPECT_EQ(v.checks[0].worstPosition, 150);  // the earliest of two equal worst
  EXPECT_EQ(v.checks[0].worstCount, 400);
  EXPECT_EQ(v.firstUnreadable, 375);
  EXPECT_EQ(VerdictLines(v), (std::vector<std::string>{
                                 "Verdict: fail",
                                 "C1 at most 220: exceeded 4 times, first at 00:03:00, worst "
                                 "400 at 00:04:00",
                                 "C2 none: within",
                                 "Unreadable: 1 position, first at 00:07:00",
                             }));
  EXPECT_EQ(VerdictRawSection(v),
            "[VERDICT]\r\nRESULT=FAIL\r\nC1_LIMIT=220\r\nC1_EXCEEDED=4\r\nC1_FIRST=75\r\n"
            "C1_WORST=150\r\nC1_WORST_COUNT=400\r\nC2_LIMIT=0\r\nC2_EXCEEDED=0\r\n"
            "UNREADABLE=1\r\nUNREADABLE_FIRST=375\r\n");
}

TEST(Verdict, NotComparableSaysWhyWithDvdAddresses) {
  const SampleList pi = {{0x2A000, 20, 0, 0}};
  const SampleList pif = {{0x2A010, 6, 0, 0}};
  const Verdict v = JudgeDvdScan(pi, pif, &ScanSample::count1, 4, 1);
  EXPECT_EQ(VerdictLines(v),
            (std::vector<std::string>{
                "Verdict: fail",
                "PI8 at most 280: not comparable (PI summed over 4 ECC blocks, the limit is for "
                "8 ECC blocks)",
                "PIF at most 4: exceeded 1 time, first at 2A010, worst 6 at 2A010",
            }));
  const Verdict fine = JudgeDvdScan(pi, {{0x2A010, 1, 0, 0}}, &ScanSample::count1, 4, 1);
  EXPECT_EQ(VerdictLines(fine).front(),
            "Verdict: not comparable (PI summed over 4 ECC blocks, the limit is for 8 ECC "
            "blocks)");
  EXPECT_NE(VerdictRawSection(fine).find("RESULT=NOT_COMPARABLE\r\nPI8_LIMIT=280\r\n"
                                         "PI8_EXCEEDED=NA\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace dorvex
