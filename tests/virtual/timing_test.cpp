// The shapes of the virtual drive's timing: read and write speed along the disc (CLV, zoned
// CLV, CAV, a poor outer zone), seek times growing with the stroke and a layer jump, measured
// through the program's timed runs and seeks where the program measures them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_rig.h"
#include "drive/commands/mmc.h"
#include "drive/commands/rate_runs.h"
#include "drive/commands/speeds.h"
#include "drive/commands/test_pattern.h"
#include "drive/commands/write_parameters.h"
#include "virtual/performance.h"

namespace dorvex::vdrive::test {
namespace {

constexpr double kDvdX = 1350.0;  // kB/s of 1x as the transfer-rate test counts
constexpr double kCdX = 150.0;

Profile Load(const std::string& spec) {
  std::string error;
  auto profile =
      spec.front() == '{' ? ParseJsonProfile(spec, "test", error) : ResolveProfile(spec, error);
  EXPECT_TRUE(profile) << spec << ": " << error;
  return profile ? std::move(*profile) : Profile{};
}

// Read rate in X of a timed burst at each position, as the transfer-rate test measures it.
std::vector<double> ReadRates(const std::string& spec, const std::vector<uint32_t>& at) {
  CommandRig rig(spec);
  const bool dvd = IsDvd(rig.DiscState().media);
  EXPECT_TRUE(SetSpeeds(*rig.dev, true, dvd, 0, 0));
  std::vector<double> rates;
  for (uint32_t lba : at) {
    rates.push_back(MeasureReadRate(*rig.dev, lba, dvd ? 60 : 30, dvd ? 32 : 25) /
                    (dvd ? kDvdX : kCdX));
  }
  return rates;
}

TEST(ReadTiming, CavReadingRisesOutwardsAndFallsBackOnTheSecondLayer) {
  // 16x DVD: 6.6x at the inside; 48x CD: 20.7x.
  const auto dvd = ReadRates("dvd+r", {32, 500000, 1000000, 1900000});
  EXPECT_NEAR(dvd[0], 6.6, 0.3);
  for (size_t i = 1; i < dvd.size(); ++i) EXPECT_GT(dvd[i], dvd[i - 1] + 1) << i;
  EXPECT_LE(dvd.back(), 16.0);
  EXPECT_GT(dvd.back(), 14.0);

  const auto cd = ReadRates("cd-r", {32, 100000, 200000, 320000});
  EXPECT_NEAR(cd[0], 20.7, 0.8);
  for (size_t i = 1; i < cd.size(); ++i) EXPECT_GT(cd[i], cd[i - 1] + 3) << i;
  EXPECT_GT(cd.back(), 44.0);
  EXPECT_LE(cd.back(), 48.0);

  // Opposite track path: layer 1 starts at the outside and runs inwards.
  const auto dl = ReadRates("dvd+r-dl", {32, 2000000, 2100000, 3900000});
  EXPECT_GT(dl[1], dl[0] + 5);
  EXPECT_GT(dl[2], dl[3] + 5);
  EXPECT_GT(dl[3], dl[0]);  // 3900000 lies a little further out than 32

  // A poor disc: slower from the start of its outer zone on.
  const auto poor = ReadRates(
      R"({"disc": {"profile": "dvd+r", "poorOuterZone": {"start": 1500000, "maxSpeed": 8}}})",
      {1400000, 1600000});
  EXPECT_GT(poor[0], 12.0);
  EXPECT_LE(poor[1], 8.0);
}

TEST(WriteTiming, SpeedsFollowTheStrategyOfTheChosenSpeed) {
  struct Case {
    const char* spec;
    double requestX;  // 0: the fastest
    double atFraction;
    WriteStrategy strategy;
    double x;
  } const cases[] = {
      {"cd-r-blank", 0, 0.0, WriteStrategy::Cav, 20.7},  // 48x CAV
      {"cd-r-blank", 0, 0.999, WriteStrategy::Cav, 48},
      {"cd-r-blank", 24, 0.0, WriteStrategy::Zclv, 16},  // 16x, then 24x
      {"cd-r-blank", 24, 0.5, WriteStrategy::Zclv, 24},
      {"cd-r-blank", 16, 0.5, WriteStrategy::Clv, 16},
      {"dvd+r-blank", 0, 0.0, WriteStrategy::Cav, 6.6},  // 16x CAV
      {"dvd+r-blank", 0, 0.99, WriteStrategy::Cav, 16},
      {"dvd+r-blank", 12, 0.6, WriteStrategy::Cav, 12},  // partial CAV: 12x reached early
      {"dvd+r-blank", 8, 0.0, WriteStrategy::Zclv, 6},   // 6x, then 8x
      {"dvd+r-blank", 8, 0.5, WriteStrategy::Zclv, 8},
      {"dvd+r-blank", 4, 0.5, WriteStrategy::Clv, 4},
      {"dvd+rw-blank", 0, 0.5, WriteStrategy::Clv, 4},  // the disc is rated 4x
      {"dvd+r-dl", 0, 0.8, WriteStrategy::Clv, 2.4},
      {"cd-rw", 0, 0.5, WriteStrategy::Clv, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " " + std::to_string(c.requestX) + "x at " +
                 std::to_string(c.atFraction));
    const Profile p = Load(c.spec);
    const Disc& disc = *p.disc;
    const bool dvd = IsDvd(disc.media);
    const uint16_t request = c.requestX == 0 ? 0xFFFF : ToKBps(c.requestX, dvd);
    const auto lba = static_cast<uint32_t>(disc.Capacity() * c.atFraction);
    EXPECT_EQ(StrategyFor(p.drive, disc, ChosenWriteX(p.drive, disc, request)), c.strategy);
    EXPECT_NEAR(WriteXAt(p.drive, disc, request, lba), c.x, 0.15);
  }
}

// Streams a blank disc with the transfer-rate test's writes and times bursts along it.
std::vector<double> WriteRates(const std::string& spec, int preset, uint16_t blocks, uint32_t burst,
                               uint32_t between, uint32_t bursts) {
  CommandRig rig(spec);
  AtapiDevice& dev = *rig.dev;
  const bool dvd = IsDvd(rig.DiscState().media);
  EXPECT_TRUE(SetSpeeds(dev, true, dvd, 0, 0));
  EXPECT_TRUE(SetWriteMode(dev, preset, false, false, 150, 32));
  const uint16_t sum = FillTestPattern(dev, 0, blocks, true, true, 0);
  std::vector<double> rates;
  uint32_t lba = 0;
  for (uint32_t b = 0; b < bursts; ++b) {
    for (uint32_t i = 0; i < between; ++i, lba += blocks) {
      FillTestPattern(dev, sum, blocks, false, false, lba);
      EXPECT_TRUE(
          Write10Retrying(dev, {.lba = lba, .blocks = blocks, .blockSize = kPatternBlockSize}));
    }
    rates.push_back(MeasureWriteRate(dev, lba, burst, sum, true, blocks) / (dvd ? kDvdX : kCdX));
    lba += burst * blocks;
  }
  return rates;
}

TEST(WriteTiming, MeasuredWriteRatesStartAtTheInnerSpeedAndRise) {
  // 48x CAV CD-R: points every 4500 blocks, the first after 30 warm-up writes.
  const auto cd = WriteRates("cd-r-blank", 7, 25, 30, 150, 70);
  EXPECT_NEAR(cd.front(), 20.7, 1.0);
  for (size_t i = 10; i < cd.size(); i += 10) EXPECT_GT(cd[i], cd[i - 10]) << i;
  EXPECT_GT(cd.back(), 40.0);
  EXPECT_LE(cd.back(), 48.5);
  // 16x CAV DVD+R: the drive's buffer is full by the first point, which is the disc's speed.
  const auto dvd = WriteRates("dvd+r-blank", 7, 32, 60, 340, 30);
  EXPECT_NEAR(dvd.front(), 6.6, 0.3);
  EXPECT_GT(dvd.back(), dvd.front() + 1.5);
}

double SeekMs(AtapiDevice& dev, uint32_t from, uint32_t to) {
  EXPECT_TRUE(Seek10(dev, from, 0));
  EXPECT_TRUE(Seek10(dev, to, 0));
  return dev.LastResult().elapsed * 1000.0;
}

TEST(SeekTiming, SeeksGrowWithTheStrokeAndALayerChangeCostsAJump) {
  for (const char* spec : {"dvd+r", "cd-r"}) {
    SCOPED_TRACE(spec);
    CommandRig rig(spec);
    const uint32_t end = rig.DiscState().RecordedEnd();
    const uint32_t full = end - end % 32, third = end / 3 - end / 3 % 32;
    EXPECT_GE(SeekMs(*rig.dev, 0, full), 120.0);
    EXPECT_LE(SeekMs(*rig.dev, full, 0), 160.0);
    EXPECT_GE(SeekMs(*rig.dev, 0, third), 80.0);
    EXPECT_LE(SeekMs(*rig.dev, third, 0), 100.0);
    std::vector<uint32_t> targets = {32, 3200, 32000, 100000, third, full};
    std::sort(targets.begin(), targets.end());
    double before = 0;
    for (uint32_t to : targets) {
      const double ms = SeekMs(*rig.dev, 0, to);
      EXPECT_GT(ms, before) << to;
      before = ms;
    }
  }
  // Layer 1 of an opposite track path disc mirrors layer 0: the same radial stroke, plus the
  // jump to the other layer.
  CommandRig rig("dvd+r-dl");
  const uint32_t layer0 = rig.DiscState().layer0Size;
  const uint32_t target = 1100000;
  const double sameLayer = SeekMs(*rig.dev, 1000000, target);
  const double otherLayer = SeekMs(*rig.dev, 1000000, layer0 + (layer0 - 1 - target));
  EXPECT_NEAR(otherLayer - sameLayer, 40.0, 0.5);
}

TEST(TimingProfiles, DriveSpeedsAndMechanicsFromJson) {
  const Profile p = Load(
      R"({"drive": {"speeds": {"dvd+r": {"read": 12, "write": [4, 8]}, "dvd-ram": {"write": []}},
                    "fullStrokeMs": 150, "layerJumpMs": 60},
          "disc": "dvd+r-blank"})");
  const Disc& disc = *p.disc;
  EXPECT_EQ(ChosenWriteX(p.drive, disc, 0xFFFF), 8);
  EXPECT_EQ(MaxReadX(p.drive, &disc), 12);
  EXPECT_NEAR(SeekSeconds(p.drive, disc, 0, disc.Capacity() + 100000), 0.152, 0.001);
  EXPECT_EQ(p.drive.layerJumpMs, 60);
  EXPECT_FALSE(p.drive.Writes(Media::DvdRam));

  const struct {
    const char* json;
    const char* error;
  } mistakes[] = {
      {R"({"drive": {"speeds": {"dvd+q": {"read": 8}}}})", "drive.speeds.dvd+q: unknown name"},
      {R"({"drive": {"speeds": {"cd-r": {"write": [0]}}}})",
       "drive.speeds.cd-r.write[0]: expected a speed above 0"},
      {R"({"disc": {"profile": "dvd+r", "poorOuterZone": {"start": 9999999}}})",
       "disc.poorOuterZone.start: lies beyond the disc"},
      {R"({"disc": {"profile": "dvd+r", "poorOuterZone": 3}})",
       "disc.poorOuterZone: expected true, false or an object"},
  };
  for (const auto& m : mistakes) {
    std::string error;
    EXPECT_FALSE(ParseJsonProfile(m.json, "p.json", error)) << m.json;
    EXPECT_NE(error.find(m.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dorvex::vdrive::test
