// The one summary of a scan's counts: what it counts and leaves out, where it finds each count,
// and the texts it is shown with.
#include "engines/results/summary.h"

#include <gtest/gtest.h>

#include "engines/frame/figures.h"
#include "engines/results/summary_text.h"
#include "system/text.h"

namespace dorvex {
namespace {

constexpr int32_t kNone = kUnreadableCount;

TEST(Summary, FiguresOfOneCount) {
  const struct {
    const char* name;
    SampleList samples;
    std::vector<size_t> leftOut;
    int32_t max;
    int64_t total;
    size_t samplesCounted, unreadable, excluded;
    const char* average;
  } cases[] = {
      {"empty", {}, {}, 0, 0, 0, 0, 0, "0.00"},
      {"one sample", {{0, 7, 0, 0}}, {}, 7, 7, 1, 0, 0, "7.00"},
      // An unreadable position adds nothing but is a sample of the average.
      {"unreadable", {{0, 4, 0, 0}, {75, kNone, kNone, 0}}, {}, 4, 4, 2, 1, 0, "2.00"},
      {"only unreadable", {{0, kNone, kNone, 0}}, {}, 0, 0, 1, 1, 0, "0.00"},
      // A left-out spike counts as a sample with nothing found (5 9 9 less the first 9).
      {"highest left out",
       {{0, 5, 0, 0}, {75, 9, 0, 0}, {150, 9, 0, 0}},
       {1},
       9,
       14,
       3,
       0,
       1,
       "4.67"},
      {"spike left out",
       {{0, 20, 0, 0}, {75, 260, 0, 0}, {150, 3, 0, 0}},
       {1},
       20,
       23,
       3,
       0,
       1,
       "7.67"},
      // Leaving out an unreadable position changes nothing: it is still unreadable.
      {"unreadable not left out",
       {{0, 2, 0, 0}, {75, kNone, kNone, 0}},
       {1},
       2,
       2,
       2,
       1,
       0,
       "1.00"},
  };
  for (const auto& c : cases) {
    const CountSummary s = Summarize(c.samples, CountKind::kC1, &ScanSample::count1, c.leftOut);
    EXPECT_EQ(s.max, c.max) << c.name;
    EXPECT_EQ(s.total, c.total) << c.name;
    EXPECT_EQ(s.samples, c.samplesCounted) << c.name;
    EXPECT_EQ(s.unreadable, c.unreadable) << c.name;
    EXPECT_EQ(s.excluded.size(), c.excluded) << c.name;
    EXPECT_EQ(AverageText(s), c.average) << c.name;
  }
}

TEST(Summary, TotalsDoNotOverflow) {
  // Counts just below the unreadable mark sum far past 32 bits.
  const SampleList samples(4, ScanSample{0, kNone - 1, 0, 0});
  const CountSummary s = Summarize(samples, CountKind::kPi, &ScanSample::count1);
  EXPECT_EQ(s.total, 4 * int64_t{kNone - 1});
  EXPECT_EQ(TotalText(s), "8589934584");
  EXPECT_DOUBLE_EQ(s.Average(), kNone - 1);
}

// Each count is read from the list and field that hold it: every list here holds different
// values, so a count read from the wrong place shows.
TEST(Summary, EachCountFromItsOwnListAndField) {
  TestResults r;
  r.cdSamples.push_back({0, 11, 12, 0});
  r.dvdSamples.push_back({0, 21, 22, 0});
  r.piSamples.push_back({0, 31, 32, 0});
  r.pifSamples.push_back({0, 41, 42, 0});
  r.atipSamples.push_back({0, 5, 6, 10});
  r.samplingCount = 9;
  const struct {
    const char* name;
    ErrorRateLayout layout;
    const char *first, *second;
    int32_t max1, max2;
    uint32_t samplingCount;
  } cases[] = {
      {"CD", {false, true}, "C1", "C2", 11, 12, 0},
      {"DVD, one interval", {true, true}, "PI", "PIF", 21, 22, 9},
      {"DVD, separate intervals", {true, false}, "PI", "PIF", 31, 41, 9},
  };
  for (const auto& c : cases) {
    const ScanSummary s = SummarizeErrorRate(r, c.layout);
    EXPECT_STREQ(CountName(s.first.kind), c.first) << c.name;
    EXPECT_STREQ(CountName(s.second.kind), c.second) << c.name;
    EXPECT_EQ(s.first.max, c.max1) << c.name;
    EXPECT_EQ(s.second.max, c.max2) << c.name;
    EXPECT_EQ(s.samplingCount, c.samplingCount) << c.name;
  }
  const ScanSummary groove = SummarizeGroove(r, true);
  EXPECT_STREQ(CountName(groove.first.kind, groove.dvd), "ADER");
  EXPECT_EQ(MaxText(groove.first), "50.0");  // 5 errors in 10 units
  EXPECT_EQ(groove.second.max, 6);
}

TEST(Summary, TheSpikeIsLeftOutOfBothCounts) {
  const struct {
    const char* name;
    SampleList cd;
    bool removed;
    int32_t max1, max2;
  } cases[] = {
      {"equal peaks above 180", {{0, 5, 1, 0}, {75, 200, 200, 0}, {150, 7, 2, 0}}, true, 7, 2},
      {"peaks of 200 and 199", {{0, 5, 1, 0}, {75, 200, 199, 0}}, false, 200, 199},
      {"equal peaks of 180", {{0, 5, 1, 0}, {75, 180, 180, 0}}, false, 180, 180},
      // Two equal highest samples: only the first goes.
      {"two spikes", {{0, 260, 260, 0}, {75, 260, 260, 0}}, true, 260, 260},
      {"no samples", {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    TestResults r;
    for (const ScanSample& s : c.cd) r.cdSamples.push_back(s);
    const ScanSummary s = SummarizeErrorRate(r, {false, true}, SpikeRule::kRemove);
    EXPECT_EQ(s.spikeRemoved, c.removed) << c.name;
    EXPECT_EQ(s.first.max, c.max1) << c.name;
    EXPECT_EQ(s.second.max, c.max2) << c.name;
    EXPECT_EQ(s.first.samples, c.cd.size()) << c.name;
    if (c.removed) {
      ASSERT_EQ(s.first.excluded.size(), 1u) << c.name;
      EXPECT_EQ(s.first.excluded[0].position, c.name == std::string("two spikes") ? 0 : 75);
    }
  }
  // Separate DVD lists: each list loses its own highest sample.
  TestResults dvd;
  dvd.piSamples.push_back({0, 300, 0, 0});
  dvd.piSamples.push_back({128, 20, 0, 0});
  dvd.pifSamples.push_back({16, 1, 0, 0});
  dvd.pifSamples.push_back({32, 300, 0, 0});
  const ScanSummary s = SummarizeErrorRate(dvd, {true, false}, SpikeRule::kRemove);
  EXPECT_TRUE(s.spikeRemoved);
  EXPECT_EQ(s.first.max, 20);
  EXPECT_EQ(s.second.max, 1);
  EXPECT_EQ(LeftOutTexts(s), (std::vector<std::string>{"PI 300 at 0", "PIF 300 at 20"}));
}

// "Delete the highest value" leaves out the first of the highest samples, one more each time;
// every sample left out still counts in the average.
TEST(Summary, DeletingTheHighestValue) {
  TestResults r;
  for (const int32_t c1 : {5, 9, 9}) r.cdSamples.push_back({0, c1, 0, 0});
  const ScanSummary all = SummarizeErrorRate(r, {false, true});
  EXPECT_EQ(CountSummaryLine("C1", all.first), "C1 Max= 9 , Average= 7.67 , Total= 23");
  const ScanSummary once = SummarizeErrorRate(r, {false, true}, LeftOutWithHighest(all, true));
  EXPECT_EQ(CountSummaryLine("C1", once.first), "C1 Max= 9 , Average= 4.67 , Total= 14");
  ASSERT_EQ(once.first.excluded.size(), 1u);
  EXPECT_EQ(once.first.excluded[0].index, 1u);  // the first of the two equal highest
  EXPECT_TRUE(once.second.excluded.empty());
  EXPECT_FALSE(once.spikeRemoved);
  const ScanSummary twice = SummarizeErrorRate(r, {false, true}, LeftOutWithHighest(once, true));
  EXPECT_EQ(CountSummaryLine("C1", twice.first), "C1 Max= 5 , Average= 1.67 , Total= 5");
  // A count without samples has nothing to leave out.
  const ScanSummary none = SummarizeErrorRate(TestResults{}, {true, false});
  EXPECT_TRUE(LeftOutWithHighest(none, false).Empty());
}

// The figures' texts are the live displays' own: 4 significant digits for an average, and the
// number a display shows without reading its text back.
TEST(Summary, TextsAndNumbersAsTheDisplaysShowThem) {
  CountSummary s;
  s.total = 70283;
  s.samples = 100;
  EXPECT_EQ(AverageText(s), "702.80");
  s.max = 20;
  EXPECT_EQ(CountSummaryLine("C1", s), "C1 Max= 20 , Average= 702.80 , Total= 70283");

  const struct {
    double value;
    FigureFormat format;
    double shown;
  } cases[] = {
      {99.96, FigureFormat::kRate, 100.0},    {99.94, FigureFormat::kRate, 99.9},
      {57.0, FigureFormat::kRate, 57.0},      {702.83, FigureFormat::kAverage, 702.8},
      {0.004, FigureFormat::kAverage, 0},     {-3.456, FigureFormat::kAverage, -3.46},
      {12345, FigureFormat::kAverage, 12350},
  };
  for (const auto& c : cases) {
    Figures f;
    f.Set(Display::kProgress, c.format, c.value);
    EXPECT_DOUBLE_EQ(ShownValue(f[Display::kProgress]), c.shown) << c.value;
    // Whole per cents as the text shows them.
    EXPECT_EQ(static_cast<int>(ShownValue(f[Display::kProgress])),
              static_cast<int>(std::stod(FigureText(f[Display::kProgress]))))
        << c.value;
  }
}

}  // namespace
}  // namespace dorvex
