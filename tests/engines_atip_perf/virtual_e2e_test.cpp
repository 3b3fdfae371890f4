// The performance and ATIP/ADIP threads end to end on the virtual drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/commands/vendor.h"
#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "engines/atip/atip_thread.h"
#include "engines/perf/perf_thread.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/disc_size.h"
#include "support/scan_targets.h"
#include "virtual/virtual_backend.h"

namespace dorvex {
namespace {

std::unique_ptr<AtapiDevice> VirtualDevice(const std::string& spec) {
  std::string error;
  Backends backends;
  backends.extra.push_back(vdrive::MakeVirtualBackend({spec}, 0.0, error));
  auto dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
  EXPECT_TRUE(dev->SelectDrive(0)) << spec << ": " << error;
  return dev;
}

// The written session is closed: the disc is complete, or a new session follows the first.
bool SessionClosed(AtapiDevice& dev) {
  return !DiscBlank(dev) && (DiscComplete(dev) || FirstTrackInLastSession(dev) >= 2);
}

struct PerfRun : testing::Recorder<testing::PerfFields> {
  explicit PerfRun(const std::string& spec) : dev(VirtualDevice(spec)) {
    params.device = dev.get();
    params.results = &results;
  }
  void Run(PerfTestKind kind, bool write = false, bool simulation = false) {
    params.testKind = kind;
    params.writeTest = write;
    params.simulation = simulation;
    const uint32_t size = write ? DetectDiscRawSize(*dev, {}) : DetectDiscSize(*dev, {});
    params.endLba = static_cast<int32_t>(PerfRangeEnd(size));
    std::atomic<bool> stop{false};
    PerfThread thread(params, TestFrame(reporter, stop));
    thread.Run();
    outcomes = thread.Outcomes();
  }

  std::unique_ptr<AtapiDevice> dev;
  TestParams::Performance params;
  TestResults results;
  std::vector<PerfPartOutcome> outcomes;
};

TEST(VirtualPerf, CdReadRateRunsToTheEndOfTheDisc) {
  PerfRun run("cd-r");
  run.Run(PerfTestKind::kTransferRate);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].end, ScanEnd::kDone);
  const std::vector<RatePoint> points = run.results.ratePoints.Snapshot();
  // One point a minute of a 330000-block disc.
  EXPECT_GE(points.size(), 70u);
  for (size_t i = 0; i < points.size(); ++i) {
    char label[32];
    std::snprintf(label, sizeof label, "%.2zu", i);
    EXPECT_EQ(points[i].label, label);
    EXPECT_GT(points[i].rate, 0.0);
  }
  EXPECT_EQ(run.progress.Text(), "100.0");
  EXPECT_EQ(run.status.Last(), "Done.");
}

// All four seek tests on a two-layer disc end with their results (a seek past the disc would
// end its test with the drive's sense).
TEST(VirtualPerf, SeekTestsOnADualLayerDisc) {
  PerfRun run("dvd+r-dl");
  run.Run(PerfTestKind::kAllSeeks);
  ASSERT_EQ(run.outcomes.size(), 4u);
  for (const PerfPartOutcome& o : run.outcomes) EXPECT_EQ(o.end, ScanEnd::kDone);
  EXPECT_NE(run.fullAvg.Text(), "0.0");
  EXPECT_NE(run.ltlAvg.Text(), "0.0");
  EXPECT_EQ(run.status.Last(), "Done.");
}

TEST(VirtualPerf, LayerJumpOnASingleLayerDiscDoesNothing) {
  PerfRun run("dvd+r");
  run.Run(PerfTestKind::kLayerJump);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].end, ScanEnd::kNotRun);
  EXPECT_EQ(run.status.Last(), "Testing ...");
}

// A write test writes the disc to its end and closes it; a simulated one leaves it blank. An
// unformatted DVD+RW is formatted first.
TEST(VirtualPerf, WriteRateWritesAndClosesTheDisc) {
  const struct {
    const char* spec;
    bool simulation;
    bool formats;
  } cases[] = {
      {"cd-r-blank", false, false},
      {"cd-r-blank", true, false},
      {"dvd+rw-blank", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + (c.simulation ? ", simulated" : ""));
    PerfRun run(c.spec);
    run.Run(PerfTestKind::kTransferRate, true, c.simulation);
    ASSERT_EQ(run.outcomes.size(), 1u);
    EXPECT_EQ(run.outcomes[0].end, ScanEnd::kDone);
    EXPECT_FALSE(run.results.ratePoints.empty());
    const std::vector<std::string>& texts = run.status.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Formatting ..."), c.formats ? 1 : 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Closing ..."), 1);
    AtapiDevice& dev = *run.dev;
    if (c.formats) {
      EXPECT_TRUE(Formatted(dev, DetectDiscKind(dev)));
    } else if (c.simulation) {
      EXPECT_TRUE(DiscBlank(dev));
    } else {
      EXPECT_TRUE(SessionClosed(dev));
    }
  }
}

struct AtipScanRun : testing::ScanTargets {
  explicit AtipScanRun(const std::string& spec) : dev(VirtualDevice(spec)) {
    params.device = dev.get();
    params.results = &results;
  }
  void Run(bool write, int32_t end) {
    params.writeFirst = write;
    params.endLba = end;
    std::atomic<bool> stop{false};
    AtipThread thread(params, TestFrame(reporter, stop));
    thread.Run();
    outcome = thread.Outcome();
  }

  std::unique_ptr<AtapiDevice> dev;
  TestParams::Atip params;
  ScanOutcome outcome;
};

// The groove scans of blank discs, read and while writing: samples at the expected distances,
// the measuring mode left at the end, and a written disc closed.
TEST(VirtualAtip, GrooveScansOfBlankDiscs) {
  const struct {
    const char* spec;
    bool write;
    int32_t minStep, maxStep;
  } cases[] = {
      {"cd-r-blank", false, 75, 374},
      {"dvd+r-blank", false, 16, 79},
      {"cd-r-blank", true, 96, 96},
      {"dvd+r-blank", true, 32, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + (c.write ? ", writing" : ""));
    AtipScanRun run(c.spec);
    run.Run(c.write, 30000);
    EXPECT_EQ(run.outcome.end, ScanEnd::kDone);
    const auto& samples = run.results.atipSamples;
    ASSERT_GT(samples.size(), 50u);
    for (size_t i = 1; i < samples.size(); ++i) {
      const int32_t step = samples[i].position - samples[i - 1].position;
      EXPECT_GE(step, c.minStep);
      EXPECT_LE(step, c.maxStep);
    }
    EXPECT_GE(samples.back().position + c.minStep, 30000 - c.maxStep);
    // Most samples checked address units (a write that went only to the drive's buffer may
    // have passed none).
    const auto checked = std::count_if(samples.begin(), samples.end(),
                                       [](const ScanSample& s) { return s.count3 > 0; });
    EXPECT_GT(checked * 2, static_cast<long>(samples.size()));
    AtapiDevice& dev = *run.dev;
    EXPECT_EQ(DiscBlank(dev), !c.write);
    if (c.write) {
      EXPECT_TRUE(SessionClosed(dev));
    }
  }
}

}  // namespace
}  // namespace dorvex
