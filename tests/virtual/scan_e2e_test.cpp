// The error-rate scans of the program run end to end against the virtual drive: each routine
// (CD vendor counters, CD status read, DVD single and dual layer) covers its range, changes
// layers once, and marks the profile's unreadable spots where they are, and nowhere else.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "engines/bler/bler_thread.h"
#include "engines/frame/reporter.h"
#include "virtual/virtual_backend.h"

namespace dorvex::vdrive::test {
namespace {

struct Scan {
  ScanOutcome outcome;
  // Shared, so a Scan can be returned; the results themselves never move.
  std::shared_ptr<TestResults> owned = std::make_shared<TestResults>();
  TestResults& results = *owned;
};

// A whole scan of [start, end) on a virtual drive given by SPEC or JSON text.
Scan RunScan(const std::string& name, const std::string& spec, int32_t start, int32_t end) {
  std::string path = spec;
  if (spec.front() == '{') {
    path = ::testing::TempDir() + "scan_" + name + ".json";
    std::ofstream(path) << spec;
  }
  std::string error;
  Backends backends;
  auto backend = MakeVirtualBackend({path}, 0, error);
  EXPECT_NE(backend, nullptr) << name << ": " << error;
  Scan scan;
  if (!backend) return scan;
  backends.extra.push_back(std::move(backend));
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  EXPECT_TRUE(dev.SelectDrive(0)) << name;
  if (path != spec) std::remove(path.c_str());
  TestParams::ErrorRate params;
  params.device = &dev;
  params.startLba = start;
  params.endLba = end;
  params.results = &scan.results;
  Reporter reporter;
  std::atomic<bool> stop{false};
  BlerThread thread(params, TestFrame(reporter, stop));
  thread.Run();
  scan.outcome = thread.Outcome();
  return scan;
}

TEST(ScanEndToEnd, RoutinesCoverTheirRangeAndMarkUnreadableSpots) {
  constexpr int32_t kLayer0 = 2086912;
  struct Case {
    const char* name;
    const char* spec;
    int32_t start, end;
    bool dvd;
    int32_t unit;              // blocks between samples
    int32_t spotFrom, spotTo;  // where unreadable samples may be
    size_t minUnreadable, maxUnreadable;
  } cases[] = {
      {"dvd two layers", "dvd+r-dl", kLayer0 - 20000, kLayer0 + 20000, true, 16, 0, 0, 0, 0},
      {"cd vendor unreadable",
       R"({"disc": {"profile": "cd-r", "defects": [{"kind": "unreadable", "lba": 3000,
           "length": 200}]}})",
       0, 6000, false, 75, 2950, 3300, 2, 4},
      {"cd status unreadable",
       R"({"drive": "dvd-rom", "disc": {"profile": "cd-r", "defects": [
           {"kind": "unreadable", "lba": 3000, "length": 200}]}})",
       0, 6000, false, 75, 2950, 3300, 2, 4},
      {"dvd unreadable",
       R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "unreadable", "lba": 30000,
           "length": 200}]}})",
       0, 60000, true, 16, 29984, 30224, 12, 15},
  };
  for (const Case& c : cases) {
    const Scan scan = RunScan(c.name, c.spec, c.start, c.end);
    EXPECT_EQ(scan.outcome.end, ScanEnd::kDone) << c.name << ": " << scan.outcome.reason;
    // The default sums (PI 8, PIF 1) scan a DVD in separate mode: PIF every ECC block.
    const auto& samples = c.dvd ? scan.results.pifSamples : scan.results.cdSamples;
    ASSERT_FALSE(samples.empty()) << c.name;
    EXPECT_LT(samples.front().position, c.start + 2 * c.unit) << c.name;
    EXPECT_GE(samples.back().position + 2 * c.unit, c.end) << c.name;
    size_t unreadable = 0;
    int32_t before = -1;
    bool layerChanged = false;
    for (const ScanSample& s : samples) {
      ASSERT_GT(s.position, before) << c.name;
      if (s.position - before > 2 * c.unit && before >= 0) {
        // Only the layer change leaves a stretch without samples: from 256 blocks before the
        // end of layer 0 to 16 blocks into layer 1.
        EXPECT_FALSE(layerChanged) << c.name;
        EXPECT_GT(before, kLayer0 - 256) << c.name;
        EXPECT_EQ(s.position, kLayer0 + 16) << c.name;
        layerChanged = true;
      }
      before = s.position;
      if (s.count1 != kUnreadableCount) continue;
      ++unreadable;
      EXPECT_GE(s.position, c.spotFrom) << c.name;
      EXPECT_LE(s.position, c.spotTo) << c.name;
    }
    EXPECT_EQ(layerChanged, c.start < kLayer0 && c.end > kLayer0) << c.name;
    EXPECT_GE(unreadable, c.minUnreadable) << c.name;
    EXPECT_LE(unreadable, c.maxUnreadable) << c.name;
  }
}

}  // namespace
}  // namespace dorvex::vdrive::test
