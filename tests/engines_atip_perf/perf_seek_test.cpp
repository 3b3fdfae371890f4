// The seek-time tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/tables/sense_table.h"
#include "engines/perf/perf_params.h"
#include "engines/perf/routines.h"
#include "harness.h"

namespace dorvex::aptest {
namespace {

// A recorded disc whose track 1 holds `blocks` blocks (its last block is blocks - 1).
void Recorded(FakeDisc& d, int64_t blocks, uint8_t layers = 1, uint32_t layer0 = 0) {
  d = FakeDisc{};
  d.profile = layers == 2 ? profile::kDvdPlusRDl : profile::kCdRom;
  d.layers = layers;
  d.layer0Sectors = layer0;
  d.discStatus = 2;
  d.lastSessionComplete = true;
  d.trackSize = static_cast<uint32_t>(blocks);
  d.readableEnd = d.writableEnd = std::max<int64_t>(blocks, 4096);
}

// The full and the 1/3 stroke alternate between the start and their target, 110 seeks after
// the positioning one; 80 ms seeks give 80.0 ms.
TEST(SeekTests, StrokeTargetsAndTimes) {
  const struct {
    const char* name;
    PerfTestKind kind;
    int64_t blocks;  // of track 1
    uint8_t layers;
    uint32_t layer0;
    int64_t target;
  } cases[] = {
      {"full stroke, last block 1000", PerfTestKind::kFullStroke, 1001, 1, 0, 992},
      {"1/3 stroke, last block 1000", PerfTestKind::kOneThird, 1001, 1, 0, 320},
      // The target never lies past the disc: 1024 blocks end at 1023.
      {"full stroke, 1024 blocks", PerfTestKind::kFullStroke, 1024, 1, 0, 992},
      {"full stroke, two layers", PerfTestKind::kFullStroke, 3000, 2, 1024, 992},
      {"1/3 stroke, two layers", PerfTestKind::kOneThird, 3000, 2, 1024, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PerfHarness h;
    Recorded(h.drive.disc, c.blocks, c.layers, c.layer0);
    h.drive.seekSeconds = 0.080;
    h.params.testKind = c.kind;
    h.Run();

    const std::vector<int64_t> targets = h.SeekTargets();
    ASSERT_EQ(targets.size(), 111u);
    EXPECT_EQ(targets[0], 0);
    for (size_t i = 0; i < 110; ++i) EXPECT_EQ(targets[1 + i], i % 2 == 1 ? c.target : 0);
    const bool full = c.kind == PerfTestKind::kFullStroke;
    EXPECT_EQ((full ? h.fullAvg : h.thirdAvg).Text(), "80.0");
    EXPECT_EQ((full ? h.fullMax : h.thirdMax).Text(), "80.0");
    EXPECT_EQ(h.progress.Text(), "100.0");
    EXPECT_EQ(h.status.Last(), "Done.");
  }
}

// Random targets lie in [start, start + span) and repeat run after run on a virtual drive.
TEST(SeekTests, RandomTargetsStayInTheSpanAndRepeat) {
  std::vector<int64_t> first;
  for (int run = 0; run < 2; ++run) {
    PerfHarness h;
    Recorded(h.drive.disc, 1001);
    h.params.startLba = 100;
    h.params.testKind = PerfTestKind::kRandom;
    h.Run();
    const std::vector<int64_t> targets = h.SeekTargets();
    ASSERT_EQ(targets.size(), 111u);
    for (size_t i = 1; i < targets.size(); ++i) {
      EXPECT_GE(targets[i], 100);
      EXPECT_LT(targets[i], 992);
    }
    if (run == 0) {
      first = targets;
    } else {
      EXPECT_EQ(targets, first);
    }
    EXPECT_EQ(h.status.Last(), "Done.");
    EXPECT_NE(h.randomAvg.Text(), "0.0");
  }
}

// Layer to layer: the untimed seeks stay on layer 0, the timed ones alternate between the
// layers; a single-layer disc runs nothing and shows nothing.
TEST(SeekTests, LayerJumpAlternatesLayers) {
  {
    PerfHarness h;
    Recorded(h.drive.disc, 3000, 2, 1024);
    h.params.testKind = PerfTestKind::kLayerJump;
    h.Run();
    const std::vector<int64_t> targets = h.SeekTargets();
    ASSERT_EQ(targets.size(), 111u);
    for (size_t i = 1; i <= 10; ++i) EXPECT_LT(targets[i], 992);
    for (size_t i = 0; i < 100; ++i) {
      const int64_t t = targets[11 + i];
      if (i % 2 == 1) {
        EXPECT_LT(t, 992);
      } else {
        EXPECT_GE(t, 1024);
        EXPECT_LT(t, 1024 + (2976 - 1024));
      }
    }
    EXPECT_NE(h.ltlAvg.Text(), "0.0");
    EXPECT_EQ(h.randomAvg.Writes(), 0);
  }
  {
    PerfHarness h;
    Recorded(h.drive.disc, 3000);
    h.params.testKind = PerfTestKind::kLayerJump;
    h.Run();
    EXPECT_TRUE(h.SeekTargets().empty());
    EXPECT_EQ(h.status.Last(), "Testing ...");
    ASSERT_EQ(h.outcomes.size(), 1u);
    EXPECT_EQ(h.outcomes[0].end, ScanEnd::kNotRun);
  }
}

// A span of nothing has no place to seek to: the test is refused before any seek.
TEST(SeekTests, EmptySpanIsRefused) {
  const struct {
    const char* name;
    PerfTestKind kind;
    int32_t start;
    uint8_t layers;
  } cases[] = {
      {"random, start at the target", PerfTestKind::kRandom, 992, 1},
      {"full stroke, start past the target", PerfTestKind::kFullStroke, 1000, 1},
      {"layer to layer, start past layer 0", PerfTestKind::kLayerJump, 992, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PerfHarness h;
    Recorded(h.drive.disc, c.layers == 2 ? 3000 : 1001, c.layers, 1024);
    h.params.startLba = c.start;
    h.params.endLba = 2000;
    h.params.testKind = c.kind;
    h.Run();
    EXPECT_EQ(h.status.Last(), kSeekRangeEmpty);
    EXPECT_TRUE(h.SeekTargets().empty());
  }
}

// A failed seek ends its test with the sense and no result; in a combined run the next test
// still starts. A stop ends with "Cancelled" (no period), and so do the tests after it.
TEST(SeekTests, FailureAndStopInACombinedRun) {
  {
    PerfHarness h;
    Recorded(h.drive.disc, 1001);
    h.drive.callFailures.push_back({0x2B, -1, 5, {3, 0x02, 0x00}});
    h.params.testKind = PerfTestKind::kAllSeeks;
    h.Run();
    EXPECT_TRUE(Contains(h.Texts(), DescribeSense(3, 0x02, 0x00)));
    ASSERT_EQ(h.outcomes.size(), 4u);
    EXPECT_EQ(h.outcomes[0].end, ScanEnd::kFailed);
    EXPECT_EQ(h.outcomes[1].end, ScanEnd::kDone);
    EXPECT_EQ(h.outcomes[2].end, ScanEnd::kDone);
    EXPECT_EQ(h.outcomes[3].end, ScanEnd::kNotRun);
    EXPECT_EQ(h.fullAvg.Writes(), 1);  // only the cleared result
  }
  {
    PerfHarness h;
    Recorded(h.drive.disc, 1001);
    int seeks = 0;
    h.stopWhen = [&](const Exchange& x) { return x.cdb[0] == 0x2B && ++seeks == 20; };
    h.params.testKind = PerfTestKind::kAllSeeks;
    h.Run();
    EXPECT_EQ(h.status.Last(), "Cancelled");
    ASSERT_EQ(h.outcomes.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(h.outcomes[i].end, ScanEnd::kCancelled);
  }
}

}  // namespace
}  // namespace dorvex::aptest
