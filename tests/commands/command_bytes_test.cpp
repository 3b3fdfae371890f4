// Every wrapper and the single-command composites: the exact CDB, direction, transfer length
// and parameter data they send.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drive/commands/mmc.h"
#include "drive/commands/quick_format.h"
#include "drive/commands/region.h"
#include "drive/commands/spc.h"
#include "drive/commands/speeds.h"
#include "drive/commands/tray.h"
#include "recording_drive.h"

namespace dorvex {
namespace {

using cmdtest::Cdb12;
using cmdtest::RecordingDrive;
using Dir = TransferDirection;

// One operation per case: `call` sends it through the device, and the other fields are what the
// single recorded command must show.
struct CommandCase {
  std::string name;
  std::function<bool(AtapiDevice&)> call;
  std::vector<uint8_t> cdb;
  Dir direction;
  // Transfer length in bytes, which for block commands is blocks times block size.
  uint32_t length;
  std::vector<uint8_t> dataOut;  // checked when not empty
};

// FORMAT UNIT (0, 0, 12) gives byte 1 0x11; a first argument of 1 adds 0x08 and the second
// argument lands in byte 5. Read10 with first argument 1 puts 0x08 in byte 1, the LBA big-endian
// in bytes 2–5 and 32 blocks as 0x0020 in bytes 7–8, moving 32 × 2048 = 65536 bytes. ReadBuffer
// keeps only 24 bits of offset and length: 0x01ABCDEF goes out as AB CD EF and 0x01000010 as
// 0x000010, so 0x10 bytes move.
std::vector<CommandCase> Cases() {
  // SetSpeeds sends kB/s, 176 per CD multiple and 1385 per DVD one: DVD 4x is 5540 = 0x15A4, CD 8x
  // 1408 = 0x0580, 48x 8448 = 0x2100 and 1x 176 = 0xB0. 372 × 176 = 65472 = 0xFFC0 still fits in
  // 16 bits; 373 × 176 = 65648 does not and goes out as 0xFFFF, as does DVD 48 × 1385 = 66480. A
  // first argument of true sends 0xFFFF for both. SetRegion's 8-byte SEND KEY list carries in byte
  // 4 the mask with bit region−1 cleared: 2 → 0xFD, 1 → 0xFE, 8 → 0x7F.
  return {
      {"FormatUnit",
       [](AtapiDevice& d) { return FormatUnit(d, 0, 0, 12); },
       Cdb12({0x04, 0x11}),
       Dir::Out,
       12,
       {}},
      {"FormatUnitCmplist",
       [](AtapiDevice& d) { return FormatUnit(d, 1, 0x40, 12); },
       Cdb12({0x04, 0x19, 0, 0, 0, 0x40}),
       Dir::Out,
       12,
       {}},
      {"Inquiry",
       [](AtapiDevice& d) { return Inquiry(d, {.evpd = 1, .page = 0x80, .allocation = 96}); },
       Cdb12({0x12, 0x01, 0x80, 0, 96, 0}),
       Dir::In,
       96,
       {}},
      {"InquiryCmddt",
       [](AtapiDevice& d) {
         // cmddt sets 0x02 in byte 1 where evpd set 0x01, and control goes to byte 5.
         return Inquiry(d, {.cmddt = 1, .page = 0x12, .allocation = 36, .control = 0x80});
       },
       Cdb12({0x12, 0x02, 0x12, 0, 36, 0x80}),
       Dir::In,
       36,
       {}},
      {"StartStopUnit",
       [](AtapiDevice& d) {
         // Byte 4 packs powerCondition, loej and start: (2 << 4) | (1 << 1) | 1 = 0x23; immed is
         // 0x01 in byte 1.
         return StartStopUnit(d, {.immed = 1, .powerCondition = 2, .loej = 1, .start = 1});
       },
       Cdb12({0x1B, 0x01, 0, 0, 0x23}),
       Dir::None,
       0,
       {}},
      {"ReadFormatCapacities",
       [](AtapiDevice& d) { return ReadFormatCapacities(d, 252, 0); },
       Cdb12({0x23, 0, 0, 0, 0, 0, 0, 0x00, 0xFC, 0}),
       Dir::In,
       252,
       {}},
      {"ReadCapacity",
       [](AtapiDevice& d) { return ReadCapacity(d); },
       Cdb12({0x25}),
       Dir::In,
       8,
       {}},
      {"Read10",
       [](AtapiDevice& d) { return Read10(d, 1, 0x12345678, 32, 0); },
       Cdb12({0x28, 0x08, 0x12, 0x34, 0x56, 0x78, 0, 0x00, 0x20, 0}),
       Dir::In,
       65536,
       {}},
      {"Write10",
       [](AtapiDevice& d) {
         // 25 blocks of 2048 bytes make 51200 bytes out; the count 0x19 sits in bytes 7–8.
         return Write10(d, {.lba = 0x00ABCDEF, .blocks = 25, .blockSize = 2048});
       },
       Cdb12({0x2A, 0x00, 0x00, 0xAB, 0xCD, 0xEF, 0, 0x00, 0x19, 0}),
       Dir::Out,
       51200,
       {}},
      {"Write10RawBlocks",
       [](AtapiDevice& d) {
         // fua sets 0x08 in byte 1, and 2352-byte blocks give 3 × 2352 = 7056 bytes.
         return Write10(d, {.fua = 1, .lba = 7, .blocks = 3, .blockSize = 2352});
       },
       Cdb12({0x2A, 0x08, 0, 0, 0, 7, 0, 0, 3, 0}),
       Dir::Out,
       7056,
       {}},
      {"Seek10",
       [](AtapiDevice& d) { return Seek10(d, 0x01020304, 0); },
       Cdb12({0x2B, 0, 0x01, 0x02, 0x03, 0x04}),
       Dir::None,
       0,
       {}},
      {"SynchronizeCache",
       [](AtapiDevice& d) { return SynchronizeCache(d, 1, 0x10, 0x20, 0); },
       Cdb12({0x35, 0x02, 0, 0, 0, 0x10, 0, 0, 0x20, 0}),
       Dir::None,
       0,
       {}},
      {"ReadBuffer",
       [](AtapiDevice& d) { return ReadBuffer(d, 0x123456, 0x1000); },
       Cdb12({0x3C, 0x01, 0x01, 0x12, 0x34, 0x56, 0x00, 0x10, 0x00}),
       Dir::In,
       0x1000,
       {}},
      {"ReadBufferFieldsAre24Bit",
       [](AtapiDevice& d) { return ReadBuffer(d, 0x01ABCDEF, 0x01000010); },
       Cdb12({0x3C, 0x01, 0x01, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x10}),
       Dir::In,
       0x10,
       {}},
      {"ReadTocPmaAtip",
       [](AtapiDevice& d) {
         // msf puts 0x02 in byte 1; of format 0x14 only 0x04 appears in byte 2; track goes to byte
         // 6 and 0x400 to bytes 7–8.
         return ReadTocPmaAtip(d, {.msf = 1, .format = 0x14, .track = 0xAA, .allocation = 0x400});
       },
       Cdb12({0x43, 0x02, 0x04, 0, 0, 0, 0xAA, 0x04, 0x00, 0}),
       Dir::In,
       0x400,
       {}},
      {"GetConfiguration",
       [](AtapiDevice& d) {
         // rt 6 shows as 0x02, only its low two bits; startFeature 0x0102 fills bytes 2–3 and 248
         // is 0xF8.
         return GetConfiguration(d, {.rt = 6, .startFeature = 0x0102, .allocation = 248});
       },
       Cdb12({0x46, 0x02, 0x01, 0x02, 0, 0, 0, 0x00, 0xF8, 0}),
       Dir::In,
       248,
       {}},
      {"GetEventStatus",
       [](AtapiDevice& d) { return GetEventStatus(d, 1, 0x10, 8, 0); },
       Cdb12({0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 0x08, 0}),
       Dir::In,
       8,
       {}},
      {"ReadDiscInformation",
       [](AtapiDevice& d) { return ReadDiscInformation(d, 34, 0); },
       Cdb12({0x51, 0, 0, 0, 0, 0, 0, 0, 0x22, 0}),
       Dir::In,
       34,
       {}},
      {"ReadTrackInformation",
       [](AtapiDevice& d) {
         // addressType 5 likewise becomes 0x01; number fills the low byte of bytes 2–5, and 36 is
         // 0x24.
         return ReadTrackInformation(d, {.addressType = 5, .number = 0xFF, .allocation = 36});
       },
       Cdb12({0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 0x24, 0}),
       Dir::In,
       36,
       {}},
      {"ModeSelect10",
       [](AtapiDevice& d) { return ModeSelect10(d, 1, 60, 0); },
       Cdb12({0x55, 0x11, 0, 0, 0, 0, 0, 0, 0x3C, 0}),
       Dir::Out,
       60,
       {}},
      {"ModeSense10",
       [](AtapiDevice& d) {
         // Byte 2 is pageControl in the top two bits plus the page's low six: 0x80 | (0x6A & 0x3F)
         // = 0xAA; dbd is 0x08 in byte 1.
         return ModeSense10(d, {.dbd = 1, .pageControl = 2, .page = 0x6A, .allocation = 42});
       },
       Cdb12({0x5A, 0x08, 0xAA, 0, 0, 0, 0, 0, 0x2A, 0}),
       Dir::In,
       42,
       {}},
      {"CloseTrack",
       [](AtapiDevice& d) {
         // immed in byte 1, the track flag as 0x01 in byte 2 (a session gives 0x02, next case),
         // trackNumber in bytes 4–5.
         return CloseTrackSession(d, {.immed = 1, .track = 1, .trackNumber = 0x0102});
       },
       Cdb12({0x5B, 0x01, 0x01, 0, 0x01, 0x02}),
       Dir::None,
       0,
       {}},
      {"CloseSession",
       [](AtapiDevice& d) { return CloseTrackSession(d, {.session = 1}); },
       Cdb12({0x5B, 0x00, 0x02}),
       Dir::None,
       0,
       {}},
      {"SendKey",
       [](AtapiDevice& d) {
         // SEND KEY uses all 12 CDB bytes: parameterLength in bytes 8–9, agid and keyFormat in
         // byte 10.
         return SendKey(d, {.parameterLength = 8, .agid = 1, .keyFormat = 0x46});
       },
       Cdb12({0xA3, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x46, 0}),
       Dir::Out,
       8,
       {}},
      {"ReportKey",
       [](AtapiDevice& d) {
         // Byte 10 is agid << 6 | keyFormat: 2 << 6 = 0x80, plus 8, gives 0x88; the LBA fills
         // bytes 2–5.
         return ReportKey(d, {.lba = 0x11223344, .allocation = 8, .agid = 2, .keyFormat = 8});
       },
       Cdb12({0xA4, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0x00, 0x08, 0x88, 0}),
       Dir::In,
       8,
       {}},
      {"GetPerformance",
       [](AtapiDevice& d) {
         // dataType 0x23 appears as 0x03 in byte 1, maxDescriptors 50 as 0x0032 in bytes 8–9 and
         // type in byte 10; length sets only the transfer size, no CDB byte.
         return GetPerformance(d,
                               {.dataType = 0x23, .maxDescriptors = 50, .type = 3, .length = 1024});
       },
       Cdb12({0xAC, 0x03, 0, 0, 0, 0, 0, 0, 0x00, 0x32, 0x03, 0}),
       Dir::In,
       1024,
       {}},
      {"ReadDvdStructure",
       [](AtapiDevice& d) {
         // 2052 = 0x0804 in bytes 8–9, and agid 3 << 6 = 0xC0 in byte 10.
         return ReadDvdStructure(
             d, {.address = 0x10, .layer = 1, .format = 0x0E, .allocation = 2052, .agid = 3});
       },
       Cdb12({0xAD, 0, 0, 0, 0, 0x10, 0x01, 0x0E, 0x08, 0x04, 0xC0, 0}),
       Dir::In,
       2052,
       {}},
      {"SetCdSpeed",
       [](AtapiDevice& d) { return SetCdSpeed(d, 5, 0x1234, 0xFFFF, 0); },
       Cdb12({0xBB, 0x01, 0x12, 0x34, 0xFF, 0xFF}),
       Dir::None,
       0,
       {}},
      {"ReadCdUserData",
       [](AtapiDevice& d) { return ReadCd(d, {.lba = 0x1000, .blocks = 1, .userData = 1}); },
       Cdb12({0xBE, 0x00, 0, 0, 0x10, 0x00, 0, 0, 0x01, 0x10, 0, 0}),
       Dir::In,
       2352,
       {}},
      {"ReadCdEverything",
       [](AtapiDevice& d) {
         // sectorType 2 is shifted into byte 1 as 0x08; byte 9 packs sync 0x80, headerCodes 3 << 5
         // = 0x60, userData 0x10, edcEcc 0x08 and errorField 2 << 1 = 0x04 into 0xFC; subChannel
         // goes to byte 10.
         return ReadCd(d, {.sectorType = 2,
                           .lba = 5,
                           .blocks = 2,
                           .sync = 1,
                           .headerCodes = 3,
                           .userData = 1,
                           .edcEcc = 1,
                           .errorField = 2,
                           .subChannel = 2});
       },
       // 2352 bytes of Mode 1 fields, 296 of error field, 16 of Q sub-channel, per block.
       Cdb12({0xBE, 0x08, 0, 0, 0, 5, 0, 0, 0x02, 0xFC, 0x02, 0}),
       Dir::In,
       2 * (2352 + 296 + 16),
       {}},
      {"LoadTray",
       [](AtapiDevice& d) { return LoadTray(d); },
       Cdb12({0x1B, 0, 0, 0, 0x03}),
       Dir::None,
       0,
       {}},
      {"EjectTray",
       [](AtapiDevice& d) { return EjectTray(d); },
       Cdb12({0x1B, 0, 0, 0, 0x02}),
       Dir::None,
       0,
       {}},
      {"StopSpindle",
       [](AtapiDevice& d) { return StopSpindle(d); },
       Cdb12({0x1B, 0, 0, 0, 0x00}),
       Dir::None,
       0,
       {}},
      {"StartSpindle",
       [](AtapiDevice& d) { return StartSpindle(d); },
       Cdb12({0x1B, 0, 0, 0, 0x01}),
       Dir::None,
       0,
       {}},
      {"TrayOpen",
       [](AtapiDevice& d) { return (TrayOpen(d), true); },
       Cdb12({0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 0x08, 0}),
       Dir::In,
       8,
       {}},
      {"SetSpeedsMaximum",
       [](AtapiDevice& d) { return SetSpeeds(d, true, true, 4, 4); },
       Cdb12({0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
       Dir::None,
       0,
       {}},
      {"SetSpeedsDvd4x",
       [](AtapiDevice& d) { return SetSpeeds(d, false, true, 4, 4); },
       Cdb12({0xBB, 0, 0x15, 0xA4, 0x15, 0xA4}),
       Dir::None,
       0,
       {}},  // 5540 kB/s
      {"SetSpeedsCd8x",
       [](AtapiDevice& d) { return SetSpeeds(d, false, false, 8, 8); },
       Cdb12({0xBB, 0, 0x05, 0x80, 0x05, 0x80}),
       Dir::None,
       0,
       {}},  // 1408 kB/s
      {"SetSpeedsReadAndWriteApart",
       [](AtapiDevice& d) { return SetSpeeds(d, false, false, 48, 1); },
       Cdb12({0xBB, 0, 0x21, 0x00, 0x00, 0xB0}),
       Dir::None,
       0,
       {}},  // 8448 and 176 kB/s
      {"SetSpeedsLastCdSpeedThatFits",
       [](AtapiDevice& d) { return SetSpeeds(d, false, false, 372, 0); },
       Cdb12({0xBB, 0, 0xFF, 0xC0, 0x00, 0x00}),
       Dir::None,
       0,
       {}},  // 65472 kB/s
      {"SetSpeedsClampsNotWraps",
       [](AtapiDevice& d) { return SetSpeeds(d, false, false, 373, 0); },
       Cdb12({0xBB, 0, 0xFF, 0xFF, 0x00, 0x00}),
       Dir::None,
       0,
       {}},  // 65648 would wrap to 112
      {"SetSpeedsDvdClamps",
       [](AtapiDevice& d) { return SetSpeeds(d, false, true, 48, 0x40000000); },
       Cdb12({0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
       Dir::None,
       0,
       {}},
      {"SetRegion2",
       [](AtapiDevice& d) { return SetRegion(d, 2); },
       Cdb12({0xA3, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x06, 0}),
       Dir::Out,
       8,
       {0x00, 0x06, 0x00, 0x00, 0xFD, 0x00, 0x00, 0x00}},
      {"SetRegion1",
       [](AtapiDevice& d) { return SetRegion(d, 1); },
       Cdb12({0xA3, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x06, 0}),
       Dir::Out,
       8,
       {0x00, 0x06, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00}},
      {"SetRegion8",
       [](AtapiDevice& d) { return SetRegion(d, 8); },
       Cdb12({0xA3, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x06, 0}),
       Dir::Out,
       8,
       {0x00, 0x06, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00}},
      {"ReportRegion",
       [](AtapiDevice& d) { return (ReportRegion(d), true); },
       Cdb12({0xA4, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x08, 0}),
       Dir::In,
       8,
       {}},
      {"QuickFormatDvdRw",
       [](AtapiDevice& d) { return QuickFormatDvdRw(d); },
       Cdb12({0x04, 0x11}),
       Dir::Out,
       12,
       {0x00, 0x80, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x4C, 0x00, 0x00, 0x10}},
  };
}

// Each operation must send exactly one command; parameter data is compared only for cases that
// list it.
TEST(CommandBytes, EachOperationSendsItsCdbDirectionLengthAndData) {
  for (const CommandCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    RecordingDrive drive;
    // With no reply queued, every wrapper is expected to report success.
    EXPECT_TRUE(c.call(drive.dev()));
    ASSERT_EQ(drive.sent().size(), 1u);
    const cmdtest::Sent& sent = drive.sent()[0];
    EXPECT_EQ(sent.cdb, c.cdb);
    EXPECT_EQ(sent.direction, c.direction);
    EXPECT_EQ(sent.length, c.length);
    if (!c.dataOut.empty()) {
      EXPECT_EQ(sent.dataOut, c.dataOut);
    }
  }
}

TEST(CommandBytes, FailureIsReportedWithTheSenseKept) {
  RecordingDrive drive;
  // A CHECK CONDITION with sense key 5 and ASC 0x24: Seek10 must return false and leave that sense
  // readable on the device afterwards.
  drive.Queue(cmdtest::Check(5, 0x24, 0x00));
  EXPECT_FALSE(Seek10(drive.dev(), 0, 0));
  EXPECT_TRUE(drive.dev().SenseIs(5, 0x24, 0x00));
  EXPECT_EQ(drive.dev().LastResult().status, CommandResult::kCheckCondition);
}

// Transfers larger than the current buffers still go out whole: 64 × 2048 = 131072 in, 80 × 2048 =
// 163840 out and 100 × 2352 = 235200 in.
TEST(CommandBytes, LargeTransfersGrowTheBuffersFirst) {
  RecordingDrive drive;
  ASSERT_TRUE(Read10(drive.dev(), 0, 0, 64, 0));
  EXPECT_EQ(drive.dev().DataInLength(), 131072u);
  EXPECT_EQ(drive.sent()[0].length, 131072u);

  ASSERT_TRUE(Write10(drive.dev(), {.blocks = 80, .blockSize = 2048}));
  EXPECT_EQ(drive.dev().DataOutLength(), 163840u);

  ASSERT_TRUE(ReadCd(drive.dev(), {.blocks = 100, .userData = 1}));
  EXPECT_EQ(drive.dev().DataInLength(), 235200u);
}

// None of these combinations has a block size, so ReadCd returns false before sending anything.
TEST(CommandBytes, ReadCdRefusesWhatNoBlockSizeDescribes) {
  struct Case {
    const char* name;
    uint8_t sectorType, sync, headers, userData, edc, errorField, subChannel;
  };
  const Case cases[] = {
      {"no field of any sector", 0, 0, 0, 0, 0, 0, 0},
      {"headers and data of form 1 without sub-header", 4, 0, 1, 1, 0, 0, 0},
      {"reserved error field", 2, 0, 0, 1, 0, 3, 0},
      {"reserved sub-channel", 0, 0, 0, 1, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDrive drive;
    EXPECT_FALSE(ReadCd(drive.dev(), {.sectorType = c.sectorType,
                                      .blocks = 1,
                                      .sync = c.sync,
                                      .headerCodes = c.headers,
                                      .userData = c.userData,
                                      .edcEcc = c.edc,
                                      .errorField = c.errorField,
                                      .subChannel = c.subChannel}));
    EXPECT_TRUE(drive.sent().empty());
  }
}

// 0x100 blocks of 0x01000000 bytes is 2^32 bytes, one more than a 32-bit length holds, so the
// write is refused unsent.
TEST(CommandBytes, WriteLongerThanATransferCanCarryIsRefused) {
  RecordingDrive drive;
  EXPECT_FALSE(Write10(drive.dev(), {.blocks = 0x100, .blockSize = 0x01000000}));
  EXPECT_TRUE(drive.sent().empty());
}

}  // namespace
}  // namespace dorvex
