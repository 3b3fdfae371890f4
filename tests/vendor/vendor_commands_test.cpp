/*
 * Checks the vendor command helpers against a scripted FakeDrive. Each case must send one 12-byte
 * CDB with the expected bytes, transfer direction and length, and must return false when the drive
 * rejects it, with the drive's sense still readable afterwards. The seek helpers are checked for
 * how they turn CD block addresses into BCD times and DVD addresses into three bytes. LaserDecay
 * is checked for the percentage it derives, and BooktypeSupported for which probe replies count as
 * support. Each case uses a new FakeDrive, queues its replies first and then inspects the recorded
 * commands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drive/commands/vendor.h"
#include "fake_drive.h"

namespace dorvex {
namespace {

using vendortest::Data;
using vendortest::FakeDrive;
using vendortest::Rejected;
using vendortest::Reply;

constexpr auto kNone = TransferDirection::None;
constexpr auto kIn = TransferDirection::In;

// One table row: a lambda that calls a single helper, plus the command block, direction and byte
// count the fake drive must record for it. A length of 0 marks a command with no data phase.
struct CdbCase {
  std::string name;
  std::function<bool(AtapiDevice&)> send;
  std::vector<uint8_t> cdb;  // all 12 bytes
  TransferDirection direction;
  uint32_t length;
};

TEST(VendorCommands, SendTheExactCommandBlocks) {
  // Argument placement, worked from the rows. DiagSeek puts its three bytes at 3-5. ReadMediaList
  // puts its first argument at byte 6 and the length big-endian at bytes 7-8, so 0x1234 becomes 12
  // 34. ReadLaserPower copies its first argument to byte 6 but only bit 0 of the second to byte 9,
  // so 0xFF becomes 01. ErrorReport asks for 8 bytes with 0x10 at byte 8.
  const std::vector<CdbCase> cases = {
      {"DiagPrepare",
       [](AtapiDevice& d) { return DiagPrepare(d, 0xAA, 0x00); },
       {0xDF, 0x90, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagPrepare args",
       [](AtapiDevice& d) { return DiagPrepare(d, 0x12, 0x34); },
       {0xDF, 0x90, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagSetMode C1/C2",
       [](AtapiDevice& d) { return DiagSetMode(d, kDiagModeC1C2); },
       {0xDF, 0x07, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagSetMode ATIP",
       [](AtapiDevice& d) { return DiagSetMode(d, kDiagModeAtip); },
       {0xDF, 0x07, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagSession start",
       [](AtapiDevice& d) { return DiagSession(d, kDiagSessionStart); },
       {0xDF, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagSession stop",
       [](AtapiDevice& d) { return DiagSession(d, kDiagSessionStop); },
       {0xDF, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagSeek",
       [](AtapiDevice& d) { return DiagSeek(d, 0x12, 0x34, 0x56); },
       {0xDF, 0xA0, 0x00, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagNext",
       [](AtapiDevice& d) { return DiagNext(d, 0, 0); },
       {0xDF, 0x97, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagNext args",
       [](AtapiDevice& d) { return DiagNext(d, 0x01, 0x02); },
       {0xDF, 0x97, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagNextAtip",
       [](AtapiDevice& d) { return DiagNextAtip(d, 1); },
       {0xDF, 0x98, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kNone,
       0},
      {"DiagRead",
       [](AtapiDevice& d) { return DiagRead(d, 0x07); },
       {0xDF, 0x82, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       128},
      {"DiagReadCounts",
       [](AtapiDevice& d) { return DiagReadCounts(d); },
       {0xDF, 0x82, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       128},
      {"DiagReadPosition",
       [](AtapiDevice& d) { return DiagReadPosition(d); },
       {0xDF, 0x82, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       128},
      {"ErrorReport",
       [](AtapiDevice& d) { return ErrorReport(d, kErrorReportStatus); },
       {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0},
       kIn,
       8},
      {"ReadLaserPower",
       [](AtapiDevice& d) { return ReadLaserPower(d, 0, 0); },
       {0xDF, 0x00, 0x04, 0, 0, 0, 0x00, 0, 0, 0x00, 0, 0},
       kIn,
       128},
      {"ReadLaserPower flag keeps bit 0",
       [](AtapiDevice& d) { return ReadLaserPower(d, 0x5A, 0xFF); },
       {0xDF, 0x00, 0x04, 0, 0, 0, 0x5A, 0, 0, 0x01, 0, 0},
       kIn,
       128},
      {"ReadFlashId",
       [](AtapiDevice& d) { return ReadFlashId(d); },
       {0xDF, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       128},
      {"ReadMediaIdVendor",
       [](AtapiDevice& d) { return ReadMediaIdVendor(d); },
       {0xDF, 0x00, 0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       12},
      {"ReadMediaList",
       [](AtapiDevice& d) { return ReadMediaList(d, 0, kMediaListLength); },
       {0xDF, 0x00, 0x03, 0x00, 0, 0, 0x00, 0xFF, 0xFE, 0, 0, 0},
       kIn,
       0xFFFE},
      {"ReadMediaList args",
       [](AtapiDevice& d) { return ReadMediaList(d, 0x07, 0x1234); },
       {0xDF, 0x00, 0x03, 0x00, 0, 0, 0x07, 0x12, 0x34, 0, 0, 0},
       kIn,
       0x1234},
      {"BooktypeProbe",
       [](AtapiDevice& d) { return BooktypeProbe(d); },
       {0xDF, 0x00, 0x0F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       128},
      {"ReadBooktype",
       [](AtapiDevice& d) { return ReadBooktype(d); },
       {0xDF, 0x00, 0x0F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
       kIn,
       128},
      {"SetBooktype store DVD-ROM",
       [](AtapiDevice& d) { return SetBooktype(d, kBooktypeModeStore, kBooktypeDvdRom); },
       {0xDF, 0x00, 0x0F, 0x00, 0, 0, 0, 0x01, 0x01, 0, 0, 0},
       kNone,
       0},
      {"SetBooktype write now DVD+RW",
       [](AtapiDevice& d) { return SetBooktype(d, kBooktypeModeWriteNow, kBooktypeDvdPlusRw); },
       {0xDF, 0x00, 0x0F, 0x00, 0, 0, 0, 0x02, 0x02, 0, 0, 0},
       kNone,
       0},
  };

  // A fresh FakeDrive per case, so the success and rejection checks see only that helper's
  // commands.
  for (const CdbCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDrive drive;
    // A zero-filled answer as long as the expected length, so data-in helpers get a full answer
    // and succeed; for no-data commands it is an empty reply.
    drive.Queue(Data(std::vector<uint8_t>(c.length, 0)));
    EXPECT_TRUE(c.send(drive.dev()));
    ASSERT_EQ(drive.sent().size(), 1u);
    const auto& sent = drive.sent()[0];
    EXPECT_EQ(sent.cdb, c.cdb);
    EXPECT_EQ(sent.direction, c.direction);
    EXPECT_EQ(sent.length, c.length);
    // A data buffer is passed exactly when a transfer is expected, never a buffer with length 0.
    EXPECT_EQ(sent.hadBuffer, c.length > 0);

    // A rejected command reports failure and leaves its sense readable.
    drive.Queue(Rejected(5, 0x20, 0));
    EXPECT_FALSE(c.send(drive.dev()));
    EXPECT_TRUE(drive.dev().SenseIs(5, 0x20, 0));
  }
}

// Bytes 3-5 of a CD seek hold BCD minute, second and frame after adding the 150-frame offset. For
// example, 56456 + 150 = 56606 frames = 754 s and 56 f = 12:34:56, sent as 12 34 56. LBA 0 is
// 00:02:00, -1 is 00:01:74, and 449849 reaches 99:59:74. A DVD address keeps only its low 24 bits,
// so 0xFF2A0010 sends 2A 00 10.
TEST(VendorCommands, SeekHelpersEncodeCdTimesAndDvdAddresses) {
  struct Case {
    std::function<bool(AtapiDevice&)> send;
    std::vector<uint8_t> target;  // CDB bytes 3-5
  };
  const std::vector<Case> cases = {
      {[](AtapiDevice& d) { return DiagSeekCdLba(d, 56456); }, {0x12, 0x34, 0x56}},
      {[](AtapiDevice& d) { return DiagSeekCdLba(d, 0); }, {0x00, 0x02, 0x00}},
      {[](AtapiDevice& d) { return DiagSeekCdLba(d, 449849); }, {0x99, 0x59, 0x74}},
      {[](AtapiDevice& d) { return DiagSeekCdLba(d, -1); }, {0x00, 0x01, 0x74}},
      {[](AtapiDevice& d) { return DiagSeekCdLba(d, -150); }, {0x00, 0x00, 0x00}},
      // Before 00:00:00 each field is encoded from its absolute value.
      {[](AtapiDevice& d) { return DiagSeekCdLba(d, -151); }, {0x00, 0x00, 0x01}},
      {[](AtapiDevice& d) { return DiagSeekDvd(d, 0x00123456); }, {0x12, 0x34, 0x56}},
      {[](AtapiDevice& d) { return DiagSeekDvd(d, 0xFF2A0010); }, {0x2A, 0x00, 0x10}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    FakeDrive drive;
    drive.Queue(Data({}));
    EXPECT_TRUE(cases[i].send(drive.dev()));
    ASSERT_EQ(drive.sent().size(), 1u);
    const auto& cdb = drive.sent()[0].cdb;
    EXPECT_EQ(cdb[0], 0xDF);
    EXPECT_EQ(cdb[1], 0xA0);
    EXPECT_EQ(std::vector<uint8_t>(cdb.begin() + 3, cdb.begin() + 6), cases[i].target);
  }
}

// A laser power answer with the CD pair at bytes 6-9 and the DVD pair at bytes 18-21.
std::vector<uint8_t> LaserAnswer(uint16_t cdBase, uint16_t cd, uint16_t dvdBase, uint16_t dvd) {
  // Everything outside the two pairs stays zero, and the answer is the full 128 bytes that
  // ReadLaserPower asks for.
  std::vector<uint8_t> a(128, 0);
  // Stores v big-endian, high byte first.
  auto put = [&](size_t at, uint16_t v) {
    a[at] = static_cast<uint8_t>(v >> 8);
    a[at + 1] = static_cast<uint8_t>(v);
  };
  put(6, cdBase);
  put(8, cd);
  put(18, dvdBase);
  put(20, dvd);
  return a;
}

// LaserDecay gives the percentage by which a value differs from its base, in either direction. So
// 930 or 1070 against 1000 both give 7, 510 against 500 gives 2, and a base of 1 with 65535 gives
// 6553400. It returns -1 when the base is 0, when the pair's bytes were not all transferred, or
// when the command failed.
TEST(VendorCommands, LaserDecay) {
  struct Case {
    std::string name;
    Reply reply;
    double cd;
    double dvd;
  };
  // Both shortened answers keep the CD base at bytes 6-7; with the CD value complete, 950 against
  // 1000 gives 5.
  std::vector<uint8_t> cdOnly = LaserAnswer(1000, 950, 0, 0);
  cdOnly.resize(10);  // the DVD pair was not transferred
  std::vector<uint8_t> cdValueCut = LaserAnswer(1000, 950, 0, 0);
  cdValueCut.resize(9);  // the CD value's low byte was not transferred
  const std::vector<Case> cases = {
      {"below the base", Data(LaserAnswer(1000, 930, 800, 800)), 7.0, 0.0},
      {"above the base", Data(LaserAnswer(1000, 1070, 500, 510)), 7.0, 2.0},
      {"base of 0 gives no reading", Data(LaserAnswer(0, 930, 0, 0)), -1.0, -1.0},
      {"full 16-bit range", Data(LaserAnswer(0xFFFF, 0, 1, 0xFFFF)), 100.0, 6553400.0},
      {"pair not transferred", Data(cdOnly), 5.0, -1.0},
      {"value cut short", Data(cdValueCut), -1.0, -1.0},
      {"command rejected", Rejected(5, 0x20, 0), -1.0, -1.0},
      {"transport failure", Reply{{}, {}, 5}, -1.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDrive drive;
    // Queued twice because each LaserDecay call sends its own ReadLaserPower.
    drive.Queue(c.reply);
    drive.Queue(c.reply);
    EXPECT_DOUBLE_EQ(LaserDecay(drive.dev(), kLaserCd), c.cd);
    EXPECT_DOUBLE_EQ(LaserDecay(drive.dev(), kLaserDvd), c.dvd);
    ASSERT_EQ(drive.sent().size(), 2u);
    EXPECT_EQ(drive.sent()[0].cdb[2], 0x04);  // each reading is one ReadLaserPower (0, 0)
    EXPECT_EQ(drive.sent()[1].cdb[9], 0x00);
  }
}

// Only sense key 5 (illegal request) on the probe means the book type commands are supported,
// whatever the ASC. An accepted probe, any other sense key and a transport failure all mean
// unsupported.
TEST(VendorCommands, BooktypeSupportedOnlyWhenTheProbeIsAnIllegalRequest) {
  struct Case {
    std::string name;
    Reply reply;
    bool supported;
  };
  const std::vector<Case> cases = {
      {"probe accepted", Data(std::vector<uint8_t>(128, 0)), false},
      {"illegal request, invalid command", Rejected(5, 0x20, 0), true},
      {"illegal request, invalid field", Rejected(5, 0x24, 0), true},
      {"not ready", Rejected(2, 0x3A, 0), false},
      {"medium error", Rejected(3, 0x11, 0), false},
      {"transport failure", Reply{{}, {}, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDrive drive;
    drive.Queue(c.reply);
    EXPECT_EQ(BooktypeSupported(drive.dev()), c.supported);
    ASSERT_EQ(drive.sent().size(), 1u);
    // Byte 3 of 0xFF marks the probe form, unlike ReadBooktype's 0x00.
    EXPECT_EQ(drive.sent()[0].cdb[3], 0xFF);
  }
}

// Two failures with different ASC/ASCQ on the same device, so the sense after the second call must
// be the second one, not the first.
TEST(VendorCommands, SetBooktypeFailuresKeepTheirSense) {
  FakeDrive drive;
  drive.Queue(Rejected(5, 0x30, 0x05));
  EXPECT_FALSE(SetBooktype(drive.dev(), kBooktypeModeWriteNow, kBooktypeDvdRom));
  EXPECT_TRUE(drive.dev().SenseIs(5, 0x30, 0x05));
  drive.Queue(Rejected(5, 0x24, 0x00));
  EXPECT_FALSE(SetBooktype(drive.dev(), kBooktypeModeWriteNow, kBooktypeDvdRom));
  EXPECT_TRUE(drive.dev().SenseIs(5, 0x24, 0x00));
}

}  // namespace
}  // namespace dorvex
