// The measuring side of the virtual drive, through the program's own vendor commands and
// decoders: the pick-up's playback, the error and groove counters, the profile's defects and
// what drives and discs that cannot measure answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/commands/mmc.h"
#include "drive/commands/rate_runs.h"
#include "drive/commands/vendor.h"
#include "drive_fixture.h"
#include "virtual/profile_loader.h"
#include "virtual/virtual_backend.h"

namespace dorvex::vdrive::test {
namespace {

// A drive object on one virtual drive: a SPEC, or a JSON profile given as text.
std::unique_ptr<AtapiDevice> Device(const std::string& spec) {
  std::string error;
  Backends backends;
  auto backend = MakeVirtualBackend({spec}, 0, error);
  EXPECT_NE(backend, nullptr) << spec << ": " << error;
  if (backend) backends.extra.push_back(std::move(backend));
  auto dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
  EXPECT_TRUE(dev->SelectDrive(0)) << spec;
  dev->WaitWhileUnitAttention();
  return dev;
}

std::unique_ptr<AtapiDevice> DeviceFromJson(const std::string& name, const std::string& json) {
  const std::string path = ::testing::TempDir() + "measure_" + name + ".json";
  std::ofstream(path) << json;
  auto dev = Device(path);
  std::remove(path.c_str());
  return dev;
}

Sense LastSense(const AtapiDevice& dev) {
  const CommandResult& r = dev.LastResult();
  return Sense{r.senseKey, r.asc, r.ascq};
}

double Seconds(const AtapiDevice& dev) {
  return static_cast<double>(dev.GetClock().NowNanos()) / 1e9;
}

// The CD position of the vendor counters, or nothing when the read fails.
std::optional<CdPosition> CdPositionNow(AtapiDevice& dev) {
  if (!DiagReadPosition(dev)) return std::nullopt;
  return DecodeCdPosition(dev.Received());
}

// One answer of a run of status reads: the position it covers and its counts, or the sense
// of a failure.
struct Report {
  int64_t lba = 0;
  uint16_t first = 0, second = 0;
  Sense failure;
  uint8_t byte0 = 0;
};

// Status reads from `start` as the scans take them: on DVD every answer (one per ECC block),
// on CD one per second of disc (the answers in between only move the position on). A failure
// is recovered as the scans do: the pick-up is sent one unit past the last position read.
std::vector<Report> StatusReads(AtapiDevice& dev, bool dvd, bool dual, uint32_t start,
                                size_t count) {
  std::vector<Report> reports;
  EXPECT_TRUE(Seek10(dev, start, 0));
  const int64_t unit = dvd ? 16 : 75;
  int64_t last = dvd ? start : static_cast<int64_t>(start) - unit;
  for (size_t i = 0; i < count; ++i) {
    Report r;
    for (int poll = 0; poll < 100000; ++poll) {
      if (!ErrorReport(dev, kErrorReportStatus)) {
        r.failure = LastSense(dev);
        r.lba = last + unit;
        last = r.lba;
        Seek10(dev, static_cast<uint32_t>(last), 0);
        break;
      }
      if (dvd) {
        const auto d = DecodeDvdErrorReport(dev.Received(), dual);
        EXPECT_TRUE(d.has_value());
        r = Report{d->address, d->pi, d->pif, {}, dev.Received()[0]};
        last = r.lba;
        break;
      }
      const auto c = DecodeCdErrorReport(dev.Received());
      EXPECT_TRUE(c.has_value());
      if (c->lba < 0) continue;  // no time code decoded yet
      if (c->lba >= last && c->lba < last + unit) continue;
      r = Report{c->lba, c->c1, c->c2, {}, 0};
      last = r.lba;
      break;
    }
    reports.push_back(r);
  }
  return reports;
}

TEST(Playback, FollowsTheSetSpeedAlongTheDisc) {
  struct Case {
    uint16_t readKBps;
    int32_t from;
    double x;  // expected speed there
    double tolerance;
  } cases[] = {
      {1411, 0, 8.0, 0.1},          // constant linear velocity at 8x
      {1411, 300000, 8.0, 0.1},     // the same at the outside
      {0xFFFF, 0, 20.7, 0.3},       // 48x turning at constant angular velocity: slow inside
      {0xFFFF, 300000, 44.6, 0.6},  // and near the edge
  };
  for (const Case& c : cases) {
    auto dev = Device("cd-r");
    ASSERT_TRUE(SetCdSpeed(*dev, 0, c.readKBps, 0xFFFF, 0));
    ASSERT_TRUE(DiagSetMode(*dev, kDiagModeC1C2));
    ASSERT_TRUE(DiagSession(*dev, kDiagSessionStart));
    ASSERT_TRUE(DiagSeekCdLba(*dev, c.from));
    // Right after the seek the time codes are not decoded yet: 00:00:00.
    auto at = CdPositionNow(*dev);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->lba, -150);
    while (at && at->lba < c.from) at = CdPositionNow(*dev);
    ASSERT_TRUE(at);
    const double t0 = Seconds(*dev);
    const int32_t l0 = at->lba;
    while (Seconds(*dev) - t0 < 1.0) at = CdPositionNow(*dev);
    ASSERT_TRUE(at);
    const double x = (at->lba - l0) / (Seconds(*dev) - t0) / 75.0;
    EXPECT_NEAR(x, c.x, c.tolerance) << c.readKBps << " at " << c.from;
    EXPECT_TRUE(DiagSession(*dev, kDiagSessionStop));
  }
}

TEST(Playback, StatusReadsNameEveryUnitInTurn) {
  // DVD: each read waits for the next ECC block and names it.
  auto dvd = Device("dvd+r");
  const auto blocks = StatusReads(*dvd, true, false, 1000, 200);
  EXPECT_EQ(blocks.front().lba, 1008);  // the first whole block from the seek target
  for (size_t i = 1; i < blocks.size(); ++i) {
    ASSERT_EQ(blocks[i].lba, blocks[i - 1].lba + 16) << i;
  }
  // CD (a DVD-ROM drive): no time code right after the seek (00:00:00), then the frame the
  // pick-up is at, at once, with the C1/C2 of the second just played.
  auto cd = Device("dvd-rom:cd-r");
  ASSERT_TRUE(Seek10(*cd, 4520, 0));
  ASSERT_TRUE(ErrorReport(*cd, kErrorReportStatus));
  EXPECT_EQ(DecodeCdErrorReport(cd->Received())->lba, -150);
  std::optional<CdErrorReport> report;
  do {
    ASSERT_TRUE(ErrorReport(*cd, kErrorReportStatus));
    report = DecodeCdErrorReport(cd->Received());
  } while (report->lba < 0);
  EXPECT_GE(report->lba, 4520);
  EXPECT_LT(report->lba, 4520 + 20);
  for (int i = 0; i < 2000; ++i) {
    const int32_t before = report->lba;
    ASSERT_TRUE(ErrorReport(*cd, kErrorReportStatus));
    report = DecodeCdErrorReport(cd->Received());
    ASSERT_GE(report->lba, before);
    ASSERT_LE(report->lba, before + 4);  // polls come far faster than the disc turns
  }
  EXPECT_GT(report->lba, 4520 + 75);
  // Past the recorded end of a closed disc there is nothing to play.
  auto end = Device("dvd+r");
  const auto last = StatusReads(*end, true, false, 2000000 - 48, 5);
  EXPECT_EQ(last[2].lba, 2000000 - 16);
  EXPECT_EQ(last[3].failure, S(5, 0x21, 0));
}

TEST(Playback, CountsComeFromTheSeedAndThePositionAlone) {
  const auto counts = [](AtapiDevice& dev, uint32_t start, size_t n) {
    std::map<int64_t, std::pair<uint16_t, uint16_t>> m;
    for (const Report& r : StatusReads(dev, true, false, start, n)) {
      m[r.lba] = {r.first, r.second};
    }
    return m;
  };
  auto a = Device("dvd+r");
  auto b = Device("dvd+r");
  auto other = DeviceFromJson("seed", R"({"seed": 2, "disc": "dvd+r"})");
  const auto fromStart = counts(*a, 0, 400);
  const auto fromLater = counts(*b, 3200, 200);
  const auto otherSeed = counts(*other, 0, 400);
  size_t common = 0, differ = 0;
  uint32_t sum = 0;
  for (const auto& [lba, pair] : fromLater) {
    if (!fromStart.count(lba)) continue;
    ++common;
    EXPECT_EQ(fromStart.at(lba), pair) << lba;
  }
  for (const auto& [lba, pair] : fromStart) {
    sum += pair.first;
    if (otherSeed.count(lba) && otherSeed.at(lba) != pair) ++differ;
  }
  EXPECT_GE(common, 150u);
  EXPECT_GT(differ, 100u);
  EXPECT_GT(sum, 0u);

  // The vendor counters and the status read of another drive agree on a second of CD.
  auto writer = Device("cd-r");
  ASSERT_TRUE(DiagSetMode(*writer, kDiagModeC1C2));
  ASSERT_TRUE(DiagSession(*writer, kDiagSessionStart));
  ASSERT_TRUE(DiagSeekCdLba(*writer, 90000));
  std::map<int64_t, std::pair<uint16_t, uint16_t>> vendor;
  for (int i = 0; i < 20000 && vendor.size() < 40; ++i) {
    const auto before = CdPositionNow(*writer);
    ASSERT_TRUE(before);
    if (before->lba < 90000) continue;
    ASSERT_TRUE(DiagReadCounts(*writer));
    const auto c = DecodeC1C2Counts(writer->Received());
    ASSERT_TRUE(c);
    const auto after = CdPositionNow(*writer);
    ASSERT_TRUE(after);
    // Counts of the second the pick-up was in throughout.
    if ((before->lba - 1) / 75 == (after->lba - 1) / 75) {
      vendor[(before->lba - 1) / 75] = {c->c1, c->c2};
    }
    ASSERT_TRUE(DiagNext(*writer, 0, 0));
  }
  auto reader = Device("dvd-rom:cd-r");
  size_t matched = 0;
  for (const Report& r : StatusReads(*reader, false, false, 90000, 60)) {
    if (r.lba < 0 || !vendor.count((r.lba - 1) / 75)) continue;
    EXPECT_EQ(vendor.at((r.lba - 1) / 75), std::make_pair(r.first, r.second)) << r.lba;
    ++matched;
  }
  EXPECT_GE(matched, 20u);
}

TEST(Playback, LevelsFollowTheProfileAndRiseOutwards) {
  const auto meanPi = [](AtapiDevice& dev, uint32_t start) {
    double sum = 0;
    const auto reports = StatusReads(dev, true, false, start, 2000);
    for (const Report& r : reports) sum += r.first;
    return sum / static_cast<double>(reports.size());
  };
  auto poor = DeviceFromJson("poor", R"({"disc": {"profile": "dvd+r", "pi": 160, "pif": 4}})");
  const double inner = meanPi(*poor, 0);
  const double outer = meanPi(*poor, 1900000);
  EXPECT_GT(outer, inner * 2);
  // PI is given per 8 ECC blocks; over the two stretches the mean per block is near 160 / 8.
  EXPECT_NEAR((inner + outer) / 2, 20.0, 6.0);

  auto perfect = DeviceFromJson("perfect", R"({"disc": {"profile": "cd-r", "c1": 0, "c2": 0}})");
  ASSERT_TRUE(DiagSetMode(*perfect, kDiagModeC1C2));
  ASSERT_TRUE(DiagSession(*perfect, kDiagSessionStart));
  ASSERT_TRUE(DiagSeekCdLba(*perfect, 200000));
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(DiagReadCounts(*perfect));
    const auto c = DecodeC1C2Counts(perfect->Received());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->c1 + c->c2, 0);
  }
}

// Each defect kind at LBA 20000 (DVD) or 90000 (CD), as the status read and the vendor
// counters show it.
TEST(Defects, AppearAsTheScansExpectThem) {
  enum class Seen { kFailure, kBackwards, kJump, kSpike };
  struct Case {
    const char* name;
    const char* json;
    bool dvd;
    Seen seen;
    Sense sense;
    int64_t near;
  } cases[] = {
      {"dvd-unreadable",
       R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "unreadable", "lba": 20000,
           "length": 40}]}})",
       true, Seen::kFailure, S(3, 0x11, 0), 20000},
      {"dvd-servo",
       R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "servo", "lba": 20000}]}})", true,
       Seen::kFailure, S(3, 0x09, 0), 20000},
      {"dvd-skip-back",
       R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "skip-back", "lba": 20000}]}})",
       true,
       Seen::kBackwards,
       {},
       20000},
      {"dvd-jump",
       R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "jump", "lba": 20000}]}})",
       true,
       Seen::kJump,
       {},
       20000},
      {"dvd-spike",
       R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "spike", "lba": 20000,
           "level": 300}]}})",
       true,
       Seen::kSpike,
       {},
       20000},
      {"cd-unreadable",
       R"({"drive": "dvd-rom", "disc": {"profile": "cd-r", "defects": [{"kind": "unreadable",
           "lba": 90000}]}})",
       false, Seen::kFailure, S(3, 0x11, 0), 90000},
      {"cd-jump",
       R"({"drive": "dvd-rom", "disc": {"profile": "cd-r", "defects": [{"kind": "jump",
           "lba": 90000}]}})",
       false,
       Seen::kJump,
       {},
       90000},
      {"cd-spike",
       R"({"drive": "dvd-rom", "disc": {"profile": "cd-r", "defects": [{"kind": "spike",
           "lba": 90010, "level": 180}]}})",
       false,
       Seen::kSpike,
       {},
       90075},
  };
  for (const Case& c : cases) {
    auto dev = DeviceFromJson(c.name, c.json);
    const uint32_t start = static_cast<uint32_t>(c.near - (c.dvd ? 160 : 750));
    const auto reports = StatusReads(*dev, c.dvd, false, start, c.dvd ? 40 : 25);
    std::vector<int64_t> at;
    int64_t previous = -1;
    for (const Report& r : reports) {
      const bool failed = r.failure != Sense{};
      switch (c.seen) {
        case Seen::kFailure:
          if (failed) {
            EXPECT_EQ(r.failure, c.sense) << c.name;
            at.push_back(r.lba);
          }
          break;
        case Seen::kBackwards:
          if (!failed && r.lba < previous) at.push_back(previous);
          break;
        case Seen::kJump:
          if (!failed && previous > 0 && r.lba - previous > 224) at.push_back(previous);
          break;
        case Seen::kSpike:
          if (!failed && r.first == r.second && r.first > 100) at.push_back(r.lba);
          break;
      }
      EXPECT_TRUE(c.seen == Seen::kFailure || !failed) << c.name << " at " << r.lba;
      if (!failed && r.lba >= 0) previous = r.lba;
    }
    ASSERT_FALSE(at.empty()) << c.name;
    EXPECT_LE(std::llabs(at.front() - c.near), 100) << c.name << " seen at " << at.front();
    if (c.seen != Seen::kFailure) {
      EXPECT_EQ(at.size(), 1u) << c.name;
    }
  }

  // The vendor counters cannot say where the pick-up is on an unreadable spot.
  auto dev = DeviceFromJson("vendor", R"({"disc": {"profile": "cd-r", "defects": [
      {"kind": "unreadable", "lba": 90000, "length": 150}]}})");
  ASSERT_TRUE(DiagSetMode(*dev, kDiagModeC1C2));
  ASSERT_TRUE(DiagSession(*dev, kDiagSessionStart));
  ASSERT_TRUE(DiagSeekCdLba(*dev, 89000));
  int32_t lastSeen = 0;
  for (int i = 0; i < 100000; ++i) {
    if (!DiagReadPosition(*dev)) break;
    lastSeen = DecodeCdPosition(dev->Received())->lba;
  }
  EXPECT_EQ(LastSense(*dev), S(3, 0x11, 0));
  EXPECT_NEAR(lastSeen, 89999, 5);
}

TEST(Playback, TwoLayerDiscNamesTheLayer) {
  auto dev = Device("dvd+r-dl");
  const uint32_t boundary = 2086912;
  // Played on without a layer change, the drive crosses to layer 1 on its own.
  const auto across = StatusReads(*dev, true, true, boundary - 64, 8);
  for (const Report& r : across) {
    EXPECT_EQ(r.byte0, r.lba >= boundary ? 1 : 0) << r.lba;
  }
  EXPECT_EQ(across[3].lba, boundary - 16);
  EXPECT_EQ(across[4].lba, boundary);
  // The scans' layer change: counting stops, the pick-up reads behind the boundary, counting
  // starts again, and the next block is the first one there.
  ASSERT_TRUE(Seek10(*dev, boundary - 256, 0));
  ASSERT_TRUE(ErrorReport(*dev, kErrorReportStatus));
  ASSERT_TRUE(DiagSession(*dev, kDiagSessionStop));
  ASSERT_TRUE(Seek10(*dev, boundary + 16, 0));
  Read10(*dev, 1, boundary + 16, 16, 0);
  ASSERT_TRUE(Seek10(*dev, boundary + 16, 0));
  ASSERT_TRUE(DiagSession(*dev, kDiagSessionStart));
  ASSERT_TRUE(ErrorReport(*dev, kErrorReportStatus));
  const auto after = DecodeDvdErrorReport(dev->Received(), true);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->address, boundary + 16);
  EXPECT_EQ(dev->Received()[0], 1);
}

// Starts the read scans' groove counting at `start` and waits for valid CD time codes.
void StartGrooveCounting(AtapiDevice& dev, uint32_t start, bool dvd) {
  ASSERT_TRUE(DiagPrepare(dev, 0xAA, 0x00));
  ASSERT_TRUE(dvd ? DiagSeekDvd(dev, start) : DiagSeekCdLba(dev, static_cast<int32_t>(start)));
  ASSERT_TRUE(DiagSetMode(dev, kDiagModeAtip));
  ASSERT_TRUE(DiagSession(dev, kDiagSessionStart));
  ASSERT_TRUE(DiagNextAtip(dev, 1));
  if (dvd) return;
  auto at = CdPositionNow(dev);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->time.second, 0);  // the ATIP decoder has not locked yet
  for (int i = 0; i < 1000 && at && at->time.second < 2; ++i) at = CdPositionNow(dev);
  ASSERT_TRUE(at);
  EXPECT_GE(at->lba, static_cast<int32_t>(start));
}

TEST(Groove, AtipErrorsAndSkipsOfABlankCd) {
  auto dev = DeviceFromJson("atip", R"({"disc": {"profile": "cd-r-blank", "defects": [
      {"kind": "atip-errors", "lba": 30000, "length": 3000, "level": 40},
      {"kind": "skip", "lba": 33600}]}})");
  StartGrooveCounting(*dev, 28500, false);
  // A sample every 75 blocks, as the ATIP scan takes them.
  int32_t last = 28500;
  double inSpan = 0, outside = 0;
  int inCount = 0, outCount = 0;
  std::vector<int32_t> skips;
  for (int i = 0; i < 200000 && last < 35000; ++i) {
    const auto at = CdPositionNow(*dev);
    ASSERT_TRUE(at);
    if (at->lba < last || at->lba >= last + 375) {
      skips.push_back(last);
      last = at->lba;
      ASSERT_TRUE(DiagNextAtip(*dev, 1));
      continue;
    }
    if (at->lba < last + 75) continue;
    ASSERT_TRUE(DiagReadCounts(*dev));
    std::vector<uint8_t> raw(dev->Received().begin(), dev->Received().end());
    const auto counts = DecodeAtipCounts(dev->Received(), false);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->units, 75);
    // The ATIP frames since the re-arm, at most the last second of them.
    EXPECT_LE(raw[6] << 8 | raw[7], 75);
    EXPECT_GE(raw[6] << 8 | raw[7], 70);
    EXPECT_LE(counts->continuous, counts->errors);
    const double percent = counts->errors * 100.0 / 75.0;
    if (at->lba > 30100 && at->lba < 33000) {
      inSpan += percent;
      ++inCount;
    } else if (at->lba < 29900) {
      outside += percent;
      ++outCount;
    }
    ASSERT_TRUE(DiagNextAtip(*dev, 1));
    last = at->lba;
  }
  ASSERT_GT(inCount, 20);
  ASSERT_GT(outCount, 10);
  // Errors spilling into the next unit add to the span's level: 40 % + 60 % x 40 % / 2.
  EXPECT_NEAR(inSpan / inCount, 52, 8);
  EXPECT_LT(outside / outCount, 3);
  ASSERT_EQ(skips.size(), 1u);
  EXPECT_NEAR(skips[0], 33600, 80);
  EXPECT_TRUE(DiagSession(*dev, kDiagSessionStop));
}

TEST(Groove, AdipUnitsOfABlankDvd) {
  auto dev = Device("dvd+r-blank");
  StartGrooveCounting(*dev, 100000, true);
  uint32_t last = 100000;
  int samples = 0;
  for (int i = 0; i < 10000 && samples < 50; ++i) {
    ASSERT_TRUE(DiagReadPosition(*dev));
    const auto at = DecodeDvdPosition(dev->Received());
    ASSERT_TRUE(at);
    ASSERT_GE(*at, last);
    if (*at < last + 16) continue;
    ASSERT_TRUE(DiagReadCounts(*dev));
    const auto counts = DecodeAtipCounts(dev->Received(), true);
    ASSERT_TRUE(counts);
    // 13 ADIP units per block, from the last re-arm up to where the pick-up is.
    EXPECT_EQ(counts->units % 13, 0);
    EXPECT_NEAR(counts->units / 13.0, *at - last, 8.0);
    ASSERT_TRUE(DiagNextAtip(*dev, 1));
    last = *at;
    ++samples;
  }
  EXPECT_EQ(samples, 50);
  EXPECT_TRUE(DiagSession(*dev, kDiagSessionStop));
}

TEST(Groove, CountsFollowTheLaserWhileWriting) {
  auto dev = Device("dvd+r-blank");
  ASSERT_TRUE(DiagNextAtip(*dev, 1));
  ASSERT_TRUE(dev->EnsureDataOut(32 * 2048));
  uint32_t units = 0;
  for (uint32_t lba = 0; lba < 32 * 200; lba += 32) {
    ASSERT_TRUE(Write10Retrying(*dev, {.lba = lba, .blocks = 32, .blockSize = 2048})) << lba;
    ASSERT_TRUE(DiagReadCounts(*dev));
    const auto counts = DecodeAtipCounts(dev->Received(), true);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->units % 13, 0);
    units += counts->units;
    ASSERT_TRUE(DiagNextAtip(*dev, 1));
  }
  // The laser trails the writes by what the buffer holds, but has written most of them.
  EXPECT_GT(units, 13u * 32 * 100);
  EXPECT_LE(units, 13u * 32 * 200);
}

TEST(Measuring, RefusedWhereARealDriveWould) {
  struct Case {
    const char* spec;
    std::vector<uint8_t> cdb;
    uint32_t length;
    Sense expected;
  } cases[] = {
      {"foreign:cd-r", {0xDF, 0x07, 0x00}, 0, S(5, 0x20, 0)},
      {"foreign:dvd+r", {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10}, 8, S(5, 0x20, 0)},
      {"dvd-rom:cd-r-blank", {0xDF, 0x07, 0x01}, 0, S(5, 0x24, 0)},  // reads, cannot record
      {"combo:dvd+r-blank", {0xDF, 0x90, 0xAA, 0x00}, 0, S(5, 0x24, 0)},
      {"dvd-rom", {0xDF, 0x90, 0xAA, 0x00}, 0, S(5, 0x30, 0x02)},  // no groove on it
      {"cd-rom", {0xDF, 0x98, 0x01}, 0, S(5, 0x30, 0x02)},
      {"cd-r", {0xDF, 0x97, 0x00, 0x00}, 0, S(5, 0x2C, 0)},  // not counting
      {"cd-r", {0xDF, 0x82, 0x05}, 128, S(5, 0x2C, 0)},
      {"cd-r", {0xDF, 0x07, 0x02}, 0, S(5, 0x24, 0)},
      {"cd-r", {0xDF, 0x82, 0x07}, 128, S(5, 0x24, 0)},
      {"cd-r", {0xDF, 0xA0, 0x00, 0x79, 0x59, 0x74}, 0, S(5, 0x21, 0)},  // past the disc
      {"cd-r", {0xDF, 0xA0, 0x00, 0x12, 0x3A, 0x00}, 0, S(5, 0x24, 0)},  // not BCD
      {"cd-r", {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x11}, 8, S(5, 0x24, 0)},
      {"dvd+r-blank", {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10}, 8, S(3, 0x11, 0)},  // nothing recorded
      {"writer", {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10}, 8, S(2, 0x3A, 0x01)},
  };
  for (const Case& c : cases) {
    TestDrive d(c.spec);
    d.Wait(3);
    d.TestUnitReady();  // takes the unit attention of the loaded disc
    std::vector<uint8_t> cdb = c.cdb;
    cdb.resize(12, 0);
    d.data.assign(c.length, 0);
    d.last =
        d.Drive().Execute(cdb, c.length ? TransferDirection::In : TransferDirection::None, d.data);
    EXPECT_EQ(d.LastSense(), c.expected) << c.spec << " " << std::hex << int{c.cdb[1]};
  }
}

TEST(Measuring, OpeningTheTrayEndsCounting) {
  TestDrive d("cd-r");
  d.In({0xDF, 0x07, 0x00});
  d.In({0xDF, 0x01, 0x00});
  d.In({0xDF, 0x97, 0x00, 0x00});
  EXPECT_EQ(d.LastSense(), kGood);
  d.Drive().Core().OpenTray();
  d.Drive().Core().CloseTray();
  d.Wait(5);
  d.TestUnitReady();  // the unit attention of the disc put back
  EXPECT_EQ(d.TestUnitReady(), kGood);
  d.In({0xDF, 0x97, 0x00, 0x00});
  EXPECT_EQ(d.LastSense(), S(5, 0x2C, 0));
}

TEST(Measuring, ProfileDefectsAndGrooveLevel) {
  std::string error;
  auto profile = ParseJsonProfile(R"({"disc": {"profile": "cd-r-blank", "ater": 2.5,
      "defects": [{"kind": "jump", "lba": 1000}, {"kind": "skip", "lba": 2000},
                  {"kind": "atip-errors", "lba": 3000, "level": 30}]}})",
                                  "p", error);
  ASSERT_TRUE(profile) << error;
  EXPECT_EQ(profile->disc->levels.ater, 2.5);
  ASSERT_EQ(profile->disc->defects.size(), 3u);
  EXPECT_GT(profile->disc->defects[0].length, 224u);  // far enough to count as a jump
  EXPECT_GE(profile->disc->defects[1].length, 375u);  // far enough for the ATIP skip rule
  EXPECT_EQ(profile->disc->defects[2].level, 30);
  const char* bad[] = {
      R"({"disc": {"profile": "cd-r", "ater": 101}})",
      R"({"disc": {"profile": "cd-r", "defects": [{"kind": "atip-errors", "lba": 1,
          "level": 120}]}})",
      R"({"disc": {"profile": "cd-r", "defects": [{"kind": "jump", "lba": 1, "length": 0}]}})",
  };
  for (const char* json : bad) {
    EXPECT_FALSE(ParseJsonProfile(json, "p", error)) << json;
  }
}

}  // namespace
}  // namespace dorvex::vdrive::test
