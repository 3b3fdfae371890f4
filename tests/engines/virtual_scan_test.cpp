// Error-rate scans against the virtual drive's playback and error models: the built-in discs
// end with "Done." over their whole range, and the defects of a profile show up as the scans
// are meant to record them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>

#include "drive/identify/disc_kind.h"
#include "engines/bler/bler_thread.h"
#include "engines/range/disc_size.h"
#include "support/scan_targets.h"
#include "virtual/virtual_backend.h"

namespace dorvex {
namespace {

namespace fs = std::filesystem;

struct Scan {
  // Shared, so a Scan can be returned; the results themselves never move.
  std::shared_ptr<testing::Recorder<testing::ScanFields>> recorder =
      std::make_shared<testing::Recorder<testing::ScanFields>>();
  std::shared_ptr<TestResults> owned = std::make_shared<TestResults>();
  TestResults& results = *owned;
  const testing::RecordedStatus& status = recorder->status;
  ScanOutcome outcome;
  int32_t start = 0;
  int32_t end = 0;
  uint32_t layer0 = 0;

  bool Shown(const std::regex& pattern) const {
    return std::any_of(status.Texts().begin(), status.Texts().end(),
                       [&](const std::string& t) { return std::regex_match(t, pattern); });
  }
};

// Scans SPEC (a built-in profile or a JSON file) from `start` to `end` (0: the disc's size),
// with the default sums (PI 8, PIF 1) or the given ones.
Scan RunScan(const std::string& spec, int32_t start = 0, int32_t end = 0, int16_t piSum = 8,
             int16_t pifSum = 1) {
  Scan scan;
  std::string error;
  Backends backends;
  auto drives = MakeVirtualBackend({spec}, 0.0, error);
  EXPECT_TRUE(drives) << error;
  if (!drives) return scan;
  backends.extra.push_back(std::move(drives));
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  EXPECT_TRUE(dev.SelectDrive(0));
  const uint32_t size = DetectDiscSize(dev, {});
  scan.start = start;
  scan.end = end != 0 ? end : static_cast<int32_t>(size);

  TestParams::ErrorRate params;
  params.device = &dev;
  params.startLba = scan.start;
  params.endLba = scan.end;
  params.piSum = params.piSumSeparate = piSum;
  params.pifSum = pifSum;
  params.results = &scan.results;
  std::atomic<bool> stop{false};
  BlerThread thread(params, TestFrame(scan.recorder->reporter, stop));
  thread.Run();
  scan.outcome = thread.Outcome();
  scan.layer0 = Layer0Sectors(dev, true);
  return scan;
}

bool Unreadable(const ScanSample& s) {
  return s.count1 == kUnreadableCount;
}

// A JSON profile in a temporary file, removed with the object.
class ProfileFile {
 public:
  explicit ProfileFile(const std::string& json) {
    path_ = fs::temp_directory_path() /
            ("dorvex-scan-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json");
    std::ofstream(path_) << json;
  }
  ~ProfileFile() { fs::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

TEST(VirtualScan, BuiltInCdsAreScannedToTheEnd) {
  const struct {
    const char* spec;
    // How far before the end the last sample may lie: a second, and on a multisession disc
    // the 90 blocks the scan looks ahead for the end of the session.
    int32_t reach;
  } cases[] = {{"cd-r", 75}, {"dvd-rom:cd-r", 75}, {"cd-multisession", 75 + 90}};
  for (const auto& c : cases) {
    const Scan s = RunScan(c.spec);
    EXPECT_EQ(s.outcome.end, ScanEnd::kDone) << c.spec << " " << s.outcome.reason;
    EXPECT_EQ(s.status.Last(), "Done.") << c.spec;
    const auto& cd = s.results.cdSamples;
    ASSERT_FALSE(cd.empty()) << c.spec;
    EXPECT_LT(cd.front().position, 150) << c.spec;
    EXPECT_GE(cd.back().position + c.reach, s.end) << c.spec;
    EXPECT_LT(cd.back().position, s.end) << c.spec;
    EXPECT_TRUE(std::none_of(cd.begin(), cd.end(), Unreadable)) << c.spec;
    // One sample for every second of a single-session disc.
    for (size_t i = 1; i < cd.size() && c.reach == 75; ++i) {
      const int32_t step = cd[i].position - cd[i - 1].position;
      EXPECT_TRUE(step >= 75 && step < 150) << c.spec << " at " << cd[i].position;
    }
  }
}

TEST(VirtualScan, MultisessionGapIsSteppedOver) {
  const Scan s = RunScan("cd-multisession");
  // Between the sessions (the first ends at 20000, the second starts at 31500) only gap
  // samples, from the first position above 19910 on, 75 blocks apart.
  std::vector<ScanSample> gap;
  for (const ScanSample& x : s.results.cdSamples) {
    if (x.position > 19910 && x.position < 31500) gap.push_back(x);
  }
  ASSERT_FALSE(gap.empty());
  EXPECT_LE(gap.front().position, 19910 + 75);
  EXPECT_GT(gap.back().position + 75, 31500);
  for (size_t i = 0; i < gap.size(); ++i) {
    EXPECT_EQ(gap[i].count1, 0);
    EXPECT_EQ(gap[i].count2, 0);
    if (i > 0) {
      EXPECT_EQ(gap[i].position - gap[i - 1].position, 75);
    }
  }
}

// A range that starts in the last frames before a session's lead-out is in the gap from the
// first poll: both routines step over it (gap samples, no unreadable ones) and end "Done.".
TEST(VirtualScan, ARangeStartingAtTheLeadOutIsInTheGapFromTheFirstPoll) {
  const struct {
    const char* spec;
    int32_t start;
    int32_t end;
  } cases[] = {
      {"cd-multisession", 19993, 20000}, {"dvd-rom:cd-multisession", 19993, 20000},
      {"cd-multisession", 19995, 32000}, {"dvd-rom:cd-multisession", 19995, 32000},
      {"cd-multisession", 19911, 19999}, {"dvd-rom:cd-multisession", 19950, 31600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " " + std::to_string(c.start) + "-" + std::to_string(c.end));
    const Scan s = RunScan(c.spec, c.start, c.end);
    EXPECT_EQ(s.outcome.end, ScanEnd::kDone) << s.outcome.reason;
    EXPECT_EQ(s.status.Last(), "Done.");
    const auto& cd = s.results.cdSamples;
    ASSERT_FALSE(cd.empty());
    EXPECT_EQ(cd.front().position, c.start);
    EXPECT_TRUE(std::none_of(cd.begin(), cd.end(), Unreadable));
    for (const ScanSample& x : cd) {
      if (x.position > 19910 && x.position < 31500) {
        EXPECT_EQ(x.count1, 0) << x.position;
      }
    }
    if (c.end > 31500) {
      EXPECT_GE(cd.back().position, 31500);
    }
  }
}

// When the very first status read fails, the message names the start of the range.
TEST(VirtualScan, AFailingFirstStatusReadNamesTheStart) {
  const ProfileFile profile(R"({"drive": "dvd-rom", "disc": {"profile": "cd-r",
      "defects": [{"kind": "unreadable", "lba": 900, "length": 300},
                  {"kind": "servo", "lba": 5000, "length": 300}]}})");
  for (const int32_t start : {1000, 5100}) {
    const Scan s = RunScan(profile.Path(), start, start + 1000);
    const std::string hex = start == 1000 ? "3E8h" : "13ECh";
    EXPECT_TRUE(s.Shown(std::regex(".*LBA " + hex + ".*"))) << start;
    EXPECT_FALSE(s.Shown(std::regex(".*FFFFFFFF.*"))) << start;
    ASSERT_FALSE(s.results.cdSamples.empty());
    EXPECT_EQ(s.results.cdSamples.front().position, start);
    EXPECT_TRUE(Unreadable(s.results.cdSamples.front()));
  }
}

TEST(VirtualScan, DvdsAreScannedToTheEndAndTheDualLayerDiscChangesLayersOnce) {
  for (const char* spec : {"dvd+r", "dvd+r-dl"}) {
    const Scan s = RunScan(spec);
    EXPECT_EQ(s.outcome.end, ScanEnd::kDone) << spec << " " << s.outcome.reason;
    const auto& pif = s.results.pifSamples;
    ASSERT_FALSE(pif.empty()) << spec;
    EXPECT_GE(pif.back().position + 32, s.end) << spec;
    EXPECT_EQ(s.results.samplingCount.load(), pif.size()) << spec;
    std::vector<int32_t> jumps;
    for (size_t i = 1; i < pif.size(); ++i) {
      if (pif[i].position - pif[i - 1].position != 16) jumps.push_back(pif[i - 1].position);
    }
    if (std::string(spec) == "dvd+r") {
      EXPECT_TRUE(jumps.empty());
    } else {
      // The first block above the layer-0 size less 256 is the last of layer 0; the scan goes
      // on at the layer-0 size plus 16.
      ASSERT_EQ(jumps.size(), 1u);
      EXPECT_GT(jumps[0] + 256, static_cast<int64_t>(s.layer0));
      EXPECT_LE(jumps[0] + 256 - 16, static_cast<int64_t>(s.layer0));
      const auto next = std::find_if(pif.begin(), pif.end(),
                                     [&](const ScanSample& x) { return x.position > jumps[0]; });
      EXPECT_EQ(next->position, static_cast<int32_t>(s.layer0) + 16);
    }
  }
}

TEST(VirtualScan, CombinedDvdSamplesEveryEightBlocks) {
  const Scan s = RunScan("dvd+r", 0, 200000, 8, 8);
  const auto& dvd = s.results.dvdSamples;
  ASSERT_FALSE(dvd.empty());
  EXPECT_TRUE(s.results.piSamples.empty());
  for (size_t i = 1; i < dvd.size(); ++i) EXPECT_EQ(dvd[i].position - dvd[i - 1].position, 128);
}

// One defect of each kind the error scans meet.
constexpr const char* kCdDefects = R"({"disc": {"profile": "cd-r", "c1": 3.5, "c2": 0.1,
  "defects": [{"kind": "unreadable", "lba": 120000, "length": 200},
              {"kind": "servo", "lba": 150000},
              {"kind": "skip-back", "lba": 180000, "length": 300},
              {"kind": "jump", "lba": 210000, "length": 400},
              {"kind": "spike", "lba": 240000, "level": 180}]}})";

std::vector<int32_t> UnreadableIn(const SampleStore<ScanSample>& list, int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (const ScanSample& s : list) {
    if (Unreadable(s) && s.position >= from && s.position < to) out.push_back(s.position);
  }
  return out;
}

TEST(VirtualScan, CdDefectsOnTheVendorCounters) {
  const ProfileFile profile(kCdDefects);
  const Scan s = RunScan(profile.Path(), 110000, 250000);
  EXPECT_EQ(s.outcome.end, ScanEnd::kDone) << s.outcome.reason;
  const auto& cd = s.results.cdSamples;
  // The unreadable span costs unreadable samples inside and just after it; the rest reads.
  EXPECT_FALSE(UnreadableIn(cd, 120000, 120000 + 200 + 150).empty());
  EXPECT_FALSE(UnreadableIn(cd, 150000, 150000 + 75 + 150).empty());
  // The forward jump over 224 blocks costs one unreadable sample.
  EXPECT_EQ(UnreadableIn(cd, 209800, 210800).size(), 1u);
  // The spike: one second with C1 and C2 both at the level.
  EXPECT_EQ(std::count_if(cd.begin(), cd.end(),
                          [](const ScanSample& x) { return x.count1 == 180 && x.count2 == 180; }),
            1);
  // Unreadable samples add nothing to the totals.
  int64_t total = 0;
  for (const ScanSample& x : cd) {
    if (!Unreadable(x)) total += x.count1;
  }
  EXPECT_GT(total, 0);
}

TEST(VirtualScan, CdDefectsOnTheStatusRead) {
  const ProfileFile profile(std::string(R"({"drive": "dvd-rom",)") + (kCdDefects + 1));
  const Scan s = RunScan(profile.Path(), 110000, 250000);
  EXPECT_EQ(s.outcome.end, ScanEnd::kDone) << s.outcome.reason;
  EXPECT_TRUE(s.Shown(std::regex("031100 Unrecovered read error at LBA [0-9A-F]+h ")));
  EXPECT_TRUE(s.Shown(std::regex("Servo error 030900 after LBA [0-9A-F]+h")));
  EXPECT_TRUE(s.Shown(std::regex("PUH Skipped at LBA [0-9A-F]+h , ignore 1 ECC block !")));
  const auto& cd = s.results.cdSamples;
  EXPECT_FALSE(UnreadableIn(cd, 120000, 120000 + 200 + 150).empty());
  EXPECT_EQ(UnreadableIn(cd, 209800, 210800).size(), 1u);
}

TEST(VirtualScan, DvdDefects) {
  const ProfileFile profile(R"({"disc": {"profile": "dvd+r",
    "defects": [{"kind": "unreadable", "lba": 100000, "length": 64},
                {"kind": "servo", "lba": 150000, "length": 32},
                {"kind": "skip-back", "lba": 170000, "length": 160},
                {"kind": "spike", "lba": 190000}]}})");
  const Scan s = RunScan(profile.Path(), 90000, 200000);
  EXPECT_EQ(s.outcome.end, ScanEnd::kDone) << s.outcome.reason;
  EXPECT_TRUE(s.Shown(std::regex("031100 Unrecovered read error at LBA [0-9A-F]+h ")));
  EXPECT_TRUE(s.Shown(std::regex("Servo error 030900 after LBA [0-9A-F]+h")));
  EXPECT_TRUE(s.Shown(std::regex("PUH Skipped at LBA 298[0-9A-F]{2}h , ignore 1 ECC block !")));
  // PIF samples every ECC block: each lost block is an unreadable PIF sample.
  EXPECT_FALSE(UnreadableIn(s.results.pifSamples, 100000, 100000 + 64 + 32).empty());
  EXPECT_TRUE(std::any_of(s.results.pifSamples.begin(), s.results.pifSamples.end(),
                          [](const ScanSample& x) { return x.count1 == 255; }));
}

}  // namespace
}  // namespace dorvex
