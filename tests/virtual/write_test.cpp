// Writing, closing and formatting on the virtual drive through the program's own commands:
// what the disc reports afterwards, what reads back, test writes, refusals, the busy states
// after immediate commands, and formats.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command_rig.h"
#include "drive/commands/mmc.h"
#include "drive/commands/quick_format.h"
#include "drive/commands/rate_runs.h"
#include "drive/commands/speeds.h"
#include "drive/commands/test_pattern.h"
#include "drive/commands/vendor.h"
#include "drive/commands/vendor_answers.h"
#include "drive/commands/write_parameters.h"
#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "virtual/write_model.h"

namespace dorvex::vdrive::test {
namespace {

constexpr int kTrackAtOnce = 7;
constexpr int kIncremental = 12;
constexpr int kFormatPreparation = 1;
constexpr uint8_t kFullFormatPlusRw[12] = {0x00, 0x82, 0x00, 0x08, 0x00, 0x00,
                                           0x00, 0x00, 0x98, 0x00, 0x00, 0x00};
constexpr uint8_t kQuickFormatMinusRw[12] = {0x00, 0x82, 0x00, 0x08, 0x00, 0x00,
                                             0x00, 0x00, 0x54, 0x00, 0x00, 0x10};

bool SetWriteSet(AtapiDevice& dev, int preset, bool simulation) {
  return SetWriteMode(dev, preset, simulation, false, 150, preset == kFormatPreparation ? 0 : 32);
}

// `commands` WRITE(10)s of the test pattern from `start`, each of `blocks` blocks.
bool WritePattern(AtapiDevice& dev, uint32_t start, uint32_t commands, uint16_t blocks) {
  const uint16_t sum = FillTestPattern(dev, 0, blocks, true, true, start);
  for (uint32_t i = 0; i < commands; ++i) {
    const uint32_t lba = start + i * blocks;
    FillTestPattern(dev, sum, blocks, false, false, lba);
    if (!Write10Retrying(dev, {.lba = lba, .blocks = blocks, .blockSize = kPatternBlockSize}))
      return false;
  }
  return true;
}

// Reads blocks back and compares them with the pattern re-stamped for their addresses.
bool ReadsBackAsWritten(AtapiDevice& dev, uint32_t lba, uint16_t blocks) {
  if (!Read10(dev, 0, lba, blocks, 0)) return false;
  const uint16_t sum = static_cast<uint16_t>((dev.DataOut()[2046] | dev.DataOut()[2047] << 8) -
                                             WordSum16({dev.DataOut(), 4}));
  FillTestPattern(dev, sum, blocks, false, false, lba);
  return std::memcmp(dev.DataIn(), dev.DataOut(), size_t{blocks} * kPatternBlockSize) == 0;
}

void Close(AtapiDevice& dev, uint16_t track) {
  EXPECT_TRUE(SynchronizeCache(dev, 0, 0, 0, 0));
  EXPECT_TRUE(CloseTrackSession(dev, {.track = 1, .trackNumber = track}));
  EXPECT_TRUE(CloseTrackSession(dev, {.session = 1}));
}

// Polls TEST UNIT READY every 300 ms while the drive is busy; true once it is ready.
bool WaitWhileBusy(AtapiDevice& dev, int maxPolls = 20000) {
  for (int i = 0; i < maxPolls; ++i) {
    if (dev.TestUnitReady()) return true;
    if (!dev.SenseIs(2, 0x04)) return false;
    dev.GetClock().SleepMs(300);
  }
  return false;
}

bool SendFormat(AtapiDevice& dev, const uint8_t (&list)[12]) {
  dev.EnsureDataOut(12);
  std::memcpy(dev.DataOut(), list, 12);
  return FormatUnit(dev, 0, 0, 12);
}

struct WriteCase {
  const char* spec;
  int preset;
  uint16_t blocks;
  uint32_t commands;
  uint32_t nextSessionGap;  // from the end of the closed session to the next writable address
  DiscKind kind;
};

TEST(Writing, WrittenAndClosedDiscsReportAndReadBackWhatWasWritten) {
  const WriteCase cases[] = {
      {"cd-r-blank", kTrackAtOnce, 25, 40, 11400, DiscKind::kCdr},
      {"dvd+r-blank", kTrackAtOnce, 32, 40, 0x3000, DiscKind::kDvdPlusR},
      {"dvd-r-blank", kIncremental, 32, 40, 0x3000, DiscKind::kDvdMinusR},
      {R"({"disc": {"profile": "dvd+r-dl", "sessions": []}})", kTrackAtOnce, 32, 40, 0x3000,
       DiscKind::kDvdPlusRDl},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.spec);
    CommandRig rig(c.spec);
    AtapiDevice& dev = *rig.dev;
    const uint32_t written = c.blocks * c.commands;
    ASSERT_TRUE(SetSpeeds(dev, true, false, 0, 0));
    ASSERT_TRUE(SetWriteSet(dev, c.preset, false));
    EXPECT_TRUE(DiscBlank(dev));
    EXPECT_EQ(NextWritable(dev), 0);

    ASSERT_TRUE(WritePattern(dev, 0, c.commands, c.blocks));
    // The open track is the invisible one, taking data at its end.
    EXPECT_EQ(NextWritable(dev), written);
    EXPECT_EQ(LastTrackNumber(dev), 1);
    EXPECT_FALSE(DiscBlank(dev));
    EXPECT_FALSE(LastSessionComplete(dev));
    EXPECT_TRUE(ReadsBackAsWritten(dev, 0, c.blocks));

    Close(dev, 1);
    // The write sets allow another session: the last one is now the empty next session.
    EXPECT_FALSE(DiscComplete(dev));
    EXPECT_EQ(SessionCount(dev), 2);
    EXPECT_EQ(FirstTrackInLastSession(dev), 2);
    EXPECT_EQ(BlankTrackNumber(dev), 2);
    EXPECT_EQ(TrackStart(dev, 1), 0u);
    EXPECT_EQ(TrackSize(dev, 1), written);
    EXPECT_EQ(NextWritable(dev), written + c.nextSessionGap);
    ASSERT_TRUE(ReadCapacity(dev));
    EXPECT_EQ(dev.GetBE32(0), written - 1);
    ASSERT_TRUE(ReadTocPmaAtip(dev, {.allocation = 100}));
    EXPECT_EQ(dev.GetBE32(8), 0u);        // track 1 starts at 0
    EXPECT_EQ(dev.GetBE32(16), written);  // the lead-out follows the data
    EXPECT_TRUE(ReadsBackAsWritten(dev, written - c.blocks, c.blocks));
    EXPECT_FALSE(Read10(dev, 0, written, 1, 0));
    EXPECT_EQ(DetectDiscKind(dev), c.kind);
  }
}

TEST(Writing, ATestWriteLeavesTheDiscAsItWas) {
  for (const char* spec : {"cd-r-blank", "dvd-r-blank"}) {
    SCOPED_TRACE(spec);
    CommandRig rig(spec);
    AtapiDevice& dev = *rig.dev;
    const int preset = std::string(spec) == "cd-r-blank" ? kTrackAtOnce : kIncremental;
    ASSERT_TRUE(SetWriteSet(dev, preset, true));
    ASSERT_TRUE(WritePattern(dev, 0, 30, 32));
    Close(dev, LastTrackNumber(dev));
    EXPECT_TRUE(DiscBlank(dev));
    EXPECT_EQ(NextWritable(dev), 0);
    EXPECT_TRUE(rig.DiscState().written.Empty());
    EXPECT_FALSE(Read10(dev, 0, 0, 1, 0));
    // The disc still takes a real recording at its start.
    ASSERT_TRUE(SetWriteSet(dev, preset, false));
    ASSERT_TRUE(WritePattern(dev, 0, 2, 32));
    EXPECT_EQ(NextWritable(dev), 64);
  }
}

TEST(Writing, RefusesWritesADriveWouldRefuse) {
  struct Case {
    const char* spec;
    int preset;
    uint32_t lba;
    Sense sense;
  } const cases[] = {
      {"cd-r", kTrackAtOnce, 330000, {5, 0x21, 0x00}},            // closed: nothing to append to
      {"cd-r-blank", kTrackAtOnce, 32, {5, 0x21, 0x02}},          // not the next writable address
      {"dvd+r-blank", kTrackAtOnce, 2295100, {5, 0x21, 0x00}},    // past the end of the disc
      {"dvd+rw-blank", 0, 0, {5, 0x30, 0x10}},                    // not formatted
      {"dvd-rom", kTrackAtOnce, 0, {7, 0x27, 0x00}},              // pressed
      {"dvd-rom:dvd+r-blank", kTrackAtOnce, 0, {5, 0x20, 0x00}},  // a drive without WRITE
      {"combo:dvd+r-blank", kTrackAtOnce, 0, {5, 0x30, 0x05}},    // a medium it cannot write
      {"cd-r-blank", 9, 0, {5, 0x2C, 0x00}},                      // session at once: no cue sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " preset " + std::to_string(c.preset));
    CommandRig rig(c.spec);
    AtapiDevice& dev = *rig.dev;
    SetWriteSet(dev, c.preset, false);
    FillTestPattern(dev, 0, 32, true, true, c.lba);
    EXPECT_FALSE(Write10(dev, {.lba = c.lba, .blocks = 32, .blockSize = kPatternBlockSize}));
    EXPECT_TRUE(dev.SenseIs(c.sense.key, c.sense.asc, c.sense.ascq));
  }
  // DVD+ media have no test write: the drive refuses instead of writing for real.
  CommandRig rig("dvd+r-blank");
  ASSERT_TRUE(SetWriteSet(*rig.dev, kTrackAtOnce, true));
  EXPECT_FALSE(WritePattern(*rig.dev, 0, 1, 32));
  EXPECT_TRUE(rig.dev->SenseIs(5, 0x30, 0x05));
  EXPECT_TRUE(DiscBlank(*rig.dev));
}

TEST(Writing, BusyAfterImmediateFlushAndCloseAndWhileTheBufferIsFull) {
  CommandRig rig("dvd+r-blank");
  AtapiDevice& dev = *rig.dev;
  ASSERT_TRUE(SetWriteSet(dev, kTrackAtOnce, false));
  // The laser calibrates first, so the 2 MB buffer fills: the 33rd command of 64 KB finds
  // no room and is answered "long write in progress".
  const uint16_t sum = FillTestPattern(dev, 0, 32, true, true, 0);
  uint32_t accepted = 0;
  for (; accepted < 40; ++accepted) {
    FillTestPattern(dev, sum, 32, false, false, accepted * 32);
    if (!Write10(dev, {.lba = accepted * 32, .blocks = 32, .blockSize = kPatternBlockSize})) break;
  }
  EXPECT_EQ(accepted, 32u);
  EXPECT_TRUE(LongWriteInProgress(dev));
  EXPECT_TRUE(dev.SenseIs(2, 0x04, 0x08));
  // Retried, the same command goes through once and counts once.
  ASSERT_TRUE(
      Write10Retrying(dev, {.lba = accepted * 32, .blocks = 32, .blockSize = kPatternBlockSize}));
  EXPECT_EQ(NextWritable(dev), (accepted + 1) * 32);

  // An immediate flush: the drive writes its buffer out while it answers 02/04/08.
  ASSERT_TRUE(SynchronizeCache(dev, 1, 0, 0, 0));
  EXPECT_FALSE(dev.TestUnitReady());
  EXPECT_TRUE(dev.SenseIs(2, 0x04, 0x08));
  EXPECT_FALSE(ReadDiscInformation(dev, 34, 0));
  const double flushStart = rig.Now();
  ASSERT_TRUE(WaitWhileBusy(dev));
  EXPECT_GT(rig.Now() - flushStart, 0.1);  // 2 MB at about 6.6x

  // An immediate close: 02/04/07 until the track is closed.
  ASSERT_TRUE(CloseTrackSession(dev, {.immed = 1, .track = 1, .trackNumber = 1}));
  EXPECT_FALSE(dev.TestUnitReady());
  EXPECT_TRUE(dev.SenseIs(2, 0x04, 0x07));
  EXPECT_FALSE(Write10(dev, {.blocks = 32, .blockSize = kPatternBlockSize}));
  EXPECT_TRUE(LongWriteInProgress(dev));
  ASSERT_TRUE(WaitWhileBusy(dev));
  ASSERT_TRUE(CloseTrackSession(dev, {.session = 1}));
  EXPECT_EQ(SessionCount(dev), 2);
  EXPECT_EQ(TrackSize(dev, 1), (accepted + 1) * 32);
}

TEST(Writing, TheWriteHeadTrailsTheDataByWhatTheBufferHolds) {
  CommandRig rig("dvd+r-blank");
  AtapiDevice& dev = *rig.dev;
  EXPECT_FALSE(WriteHead(rig.drive->Core()).has_value());
  ASSERT_TRUE(SetWriteSet(dev, kTrackAtOnce, false));
  ASSERT_TRUE(WritePattern(dev, 0, 200, 32));
  const auto head = WriteHead(rig.drive->Core());
  ASSERT_TRUE(head.has_value());
  EXPECT_LT(*head, 6400u);
  EXPECT_GT(*head, 6400u - 1024u - 64u);  // at most a buffer (and a command) behind
  ASSERT_TRUE(SynchronizeCache(dev, 0, 0, 0, 0));
  EXPECT_EQ(WriteHead(rig.drive->Core()), 6400u);
  Close(dev, 1);
  EXPECT_FALSE(WriteHead(rig.drive->Core()).has_value());
}

TEST(Formatting, ADvdPlusRwTakesDataAfterTheLeadInAndFormatsTheRestInTheBackground) {
  CommandRig rig("dvd+rw-blank");
  AtapiDevice& dev = *rig.dev;
  EXPECT_FALSE(Formatted(dev, DiscKind::kDvdPlusRw));
  ASSERT_TRUE(SetWriteSet(dev, kFormatPreparation, false));
  ASSERT_TRUE(SendFormat(dev, kFullFormatPlusRw));
  EXPECT_FALSE(dev.TestUnitReady());
  EXPECT_TRUE(dev.SenseIs(2, 0x04, 0x04));
  EXPECT_FALSE(ReadDiscInformation(dev, 34, 0));
  EXPECT_TRUE(dev.SenseIs(2, 0x04, 0x04));
  const double start = rig.Now();
  ASSERT_TRUE(WaitWhileBusy(dev));
  // Only the lead-in keeps the drive busy; the disc takes data from then on.
  EXPECT_NEAR(rig.Now() - start, 3, 0.1);
  EXPECT_TRUE(Formatted(dev, DiscKind::kDvdPlusRw));
  const auto backgroundStatus = [&dev] {
    return ReadDiscInformation(dev, 34, 0) ? dev.DataIn()[7] & 0x03 : -1;
  };
  EXPECT_EQ(backgroundStatus(), 2);  // running
  // The rest of the disc at 4x takes about 14 minutes of the drive's time.
  dev.GetClock().SleepMs(840'000);
  EXPECT_EQ(backgroundStatus(), 2);
  dev.GetClock().SleepMs(20'000);
  EXPECT_EQ(backgroundStatus(), 3);  // complete
  EXPECT_EQ(DvdBookType(dev), DiscKind::kDvdPlusRw);
  ASSERT_TRUE(Read10(dev, 0, 123456, 1, 0));
  EXPECT_EQ(std::vector<uint8_t>(dev.DataIn(), dev.DataIn() + 2048), std::vector<uint8_t>(2048));
  // Written anywhere in fixed packets, and read back.
  ASSERT_TRUE(SetWriteSet(dev, 0, false));
  ASSERT_TRUE(WritePattern(dev, 50000, 4, 32));
  Close(dev, 1);
  EXPECT_TRUE(ReadsBackAsWritten(dev, 50000, 32));
  EXPECT_TRUE(ReadsBackAsWritten(dev, 50096, 32));
}

TEST(Formatting, OpeningTheTrayAbortsAFormat) {
  CommandRig rig("dvd+rw-blank");
  AtapiDevice& dev = *rig.dev;
  ASSERT_TRUE(SendFormat(dev, kFullFormatPlusRw));
  dev.GetClock().SleepMs(10000);
  rig.drive->Core().OpenTray();
  rig.drive->Core().CloseTray();
  dev.GetClock().SleepMs(5000);
  dev.TestUnitReady();  // the disc change
  EXPECT_TRUE(dev.TestUnitReady());
  EXPECT_FALSE(Formatted(dev, DiscKind::kDvdPlusRw));
}

TEST(Formatting, DvdMinusRwQuickFormatThenQuickGrow) {
  CommandRig rig(R"({"disc": {"profile": "dvd-rw", "formatted": false}})");
  AtapiDevice& dev = *rig.dev;
  EXPECT_EQ(DetectDiscKind(dev), DiscKind::kDvdMinusRw);
  EXPECT_FALSE(Formatted(dev, DiscKind::kDvdMinusRw));
  // A quick grow needs a restricted overwrite disc.
  EXPECT_FALSE(QuickFormatDvdRw(dev));
  EXPECT_TRUE(dev.SenseIs(5, 0x26, 0x00));

  ASSERT_TRUE(SendFormat(dev, kQuickFormatMinusRw));
  ASSERT_TRUE(WaitWhileBusy(dev));
  // Restricted overwrite, formatted as far as written: appendable from 0.
  EXPECT_TRUE(Formatted(dev, DiscKind::kDvdMinusRw));
  EXPECT_EQ(NextWritable(dev), 0);
  ASSERT_TRUE(SetWriteSet(dev, kIncremental, false));
  ASSERT_TRUE(WritePattern(dev, 0, 10, 32));
  EXPECT_EQ(NextWritable(dev), 320);
  // Closing the track leaves it open; the quick grow finishes the format.
  ASSERT_TRUE(CloseTrackSession(dev, {.track = 1, .trackNumber = 1}));
  EXPECT_EQ(NextWritable(dev), 320);
  EXPECT_TRUE(ReadsBackAsWritten(dev, 288, 32));
  ASSERT_TRUE(QuickFormatDvdRw(dev));
  EXPECT_TRUE(DiscComplete(dev));
  EXPECT_EQ(NextWritable(dev), -1);
  EXPECT_EQ(TrackSize(dev, 1), rig.DiscState().Capacity());
  // On a fully formatted disc the quick grow has nothing to do.
  EXPECT_TRUE(QuickFormatDvdRw(dev));
  EXPECT_EQ(NextWritable(dev), -1);
}

TEST(Writing, TheBookTypeSetIsWrittenIntoTheDisc) {
  CommandRig rig("dvd+r-blank");
  AtapiDevice& dev = *rig.dev;
  EXPECT_EQ(DvdBookType(dev), DiscKind::kDvdPlusR);
  ASSERT_TRUE(SetBooktype(dev, kBooktypeModeStore, kBooktypeDvdRom));
  EXPECT_EQ(DvdBookType(dev), DiscKind::kDvdPlusR);  // a setting for later recordings
  ASSERT_TRUE(SetWriteSet(dev, kTrackAtOnce, false));
  ASSERT_TRUE(WritePattern(dev, 0, 2, 32));
  Close(dev, 1);
  EXPECT_EQ(DvdBookType(dev), DiscKind::kDvdRom);
  EXPECT_EQ(DetectDiscKind(dev), DiscKind::kDvdPlusR);
}

TEST(WrittenData, KeepsRestampedPatternsAsRunsAndOverwritesInPlace) {
  std::vector<uint8_t> block(2048 * 64);
  const auto stamp = [&](uint32_t lba, uint8_t fill, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* b = block.data() + size_t{i} * 2048;
      std::memset(b, fill, 2048);
      const uint32_t at = lba + i;
      b[0] = static_cast<uint8_t>(at >> 24);
      b[1] = static_cast<uint8_t>(at >> 16);
      b[2] = static_cast<uint8_t>(at >> 8);
      b[3] = static_cast<uint8_t>(at);
      const auto tail = static_cast<uint16_t>(0x1234 + WordSum16({b, 4}));
      b[2046] = static_cast<uint8_t>(tail);
      b[2047] = static_cast<uint8_t>(tail >> 8);
    }
  };
  WrittenData data;
  for (uint32_t lba = 0; lba < 200000; lba += 64) {
    stamp(lba, 0x5A, 64);
    data.Store(lba, block, 64);
  }
  EXPECT_EQ(data.RunCount(), 1u);
  EXPECT_LT(data.MemoryBytes(), 8192u);
  stamp(1000, 0x11, 10);
  data.Store(1000, block, 10);
  EXPECT_EQ(data.RunCount(), 3u);
  data.StoreZeros(150000, 100);
  EXPECT_EQ(data.RunCount(), 5u);

  std::vector<uint8_t> out(2048);
  const struct {
    uint32_t lba;
    uint8_t fill;
  } reads[] = {{999, 0x5A}, {1000, 0x11}, {1009, 0x11}, {1010, 0x5A}, {199999, 0x5A}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.lba);
    ASSERT_TRUE(data.Read(r.lba, out));
    stamp(r.lba, r.fill, 1);
    EXPECT_EQ(std::memcmp(out.data(), block.data(), 2048), 0);
  }
  ASSERT_TRUE(data.Read(150050, out));
  EXPECT_EQ(out, std::vector<uint8_t>(2048));
  EXPECT_FALSE(data.Read(200000, out));
}

}  // namespace
}  // namespace dorvex::vdrive::test
