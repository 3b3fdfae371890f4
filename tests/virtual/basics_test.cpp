// Readiness, sense, identity and time: what every command relies on.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "virtual/builtin_profiles.h"
#include "virtual/profile_loader.h"

namespace dorvex::vdrive::test {
namespace {

constexpr uint8_t kEject = 0x02, kLoad = 0x03, kStop = 0x00;

TEST(VirtualDriveBasics, TestUnitReadyByState) {
  struct Case {
    const char* profile;
    int startStop;  // START STOP UNIT byte 4 sent first; -1: none
    Sense expected;
  } cases[] = {
      {"cd-r", -1, kGood},
      {"empty", -1, S(2, 0x3A, 0x01)},     // tray closed, no disc
      {"cd-r", kEject, S(2, 0x3A, 0x02)},  // tray open
      {"empty", kEject, S(2, 0x3A, 0x02)},
      {"cd-r", kStop, kGood},                  // stopped: ready, spins up on access
      {"cd-rom:dvd-r", -1, S(2, 0x30, 0x00)},  // a DVD in a CD drive
      {"writer", -1, S(2, 0x3A, 0x01)},        // a drive model alone: empty
  };
  for (const Case& c : cases) {
    TestDrive d(c.profile);
    if (c.startStop >= 0) {
      d.In({0x1B, 0, 0, 0, static_cast<uint8_t>(c.startStop)});
      EXPECT_EQ(d.last.status, 0) << c.profile;
    }
    EXPECT_EQ(d.TestUnitReady(), c.expected) << c.profile << " " << c.startStop;
  }
}

TEST(VirtualDriveBasics, LoadSpinsUpThenReportsTheChangeOnce) {
  TestDrive d("dvd+r");
  d.In({0x1B, 0, 0, 0, kEject});
  const double opened = d.Seconds();
  EXPECT_GE(opened, 0.9);  // the tray takes its time
  d.In({0x1B, 0, 0, 0, kLoad});
  EXPECT_EQ(d.last.status, 0);
  EXPECT_EQ(d.TestUnitReady(), S(2, 0x04, 0x01));
  d.Wait(1.0);
  EXPECT_EQ(d.TestUnitReady(), S(2, 0x04, 0x01));
  d.Wait(1.0);
  EXPECT_EQ(d.TestUnitReady(), S(6, 0x28, 0x00));
  EXPECT_EQ(d.TestUnitReady(), kGood);
}

// A drive made while it is still becoming ready: not ready for its start-up time, then ready
// with no unit attention (the disc did not change); an empty drive has nothing to spin up.
TEST(VirtualDriveBasics, StartUpTimeKeepsTheDriveBecomingReady) {
  std::string error;
  auto profile =
      ParseJsonProfile(R"({"drive": {"startUpSeconds": 10}, "disc": "dvd+r"})", "slow.json", error);
  ASSERT_TRUE(profile) << error;
  TestDrive d(std::move(*profile));
  EXPECT_EQ(d.TestUnitReady(), S(2, 0x04, 0x01));
  d.Wait(9.9);
  EXPECT_EQ(d.TestUnitReady(), S(2, 0x04, 0x01));
  d.Wait(0.2);
  EXPECT_EQ(d.TestUnitReady(), kGood);

  auto empty = ParseJsonProfile(R"({"drive": {"startUpSeconds": 10}})", "empty.json", error);
  ASSERT_TRUE(empty) << error;
  TestDrive e(std::move(*empty));
  EXPECT_EQ(e.TestUnitReady(), S(2, 0x3A, 0x01));
}

TEST(VirtualDriveBasics, DiscChangeRaisesUnitAttentionThatRequestSenseClears) {
  TestDrive d("cd-r");
  d.Drive().ChangeDisc(FindDiscProfile("dvd-rom")->disc);
  d.Wait(5);
  // INQUIRY and GET CONFIGURATION answer with the attention pending and leave it pending.
  d.In({0x12, 0, 0, 0, 96}, 96);
  EXPECT_EQ(d.last.status, 0);
  d.In({0x46, 0, 0, 0, 0, 0, 0, 0, 8}, 8);
  EXPECT_EQ(d.last.status, 0);
  EXPECT_EQ(d.Be16(6), 0x10);  // the new disc's profile
  d.In({0x03, 0, 0, 0, 18}, 18);
  EXPECT_EQ(d.last.status, 0);
  EXPECT_EQ(d.Byte(2) & 0x0F, 6);
  EXPECT_EQ(d.Byte(12), 0x28);
  EXPECT_EQ(d.TestUnitReady(), kGood);
}

TEST(VirtualDriveBasics, RequestSenseReportsTheFailureBeforeItThenTheState) {
  TestDrive d("empty");
  d.In({0x43, 0, 0x05, 0, 0, 0, 0, 0, 12}, 12);  // READ TOC with no disc
  EXPECT_EQ(d.LastSense(), S(2, 0x3A, 0x01));
  d.In({0xFE}, 0);
  EXPECT_EQ(d.LastSense(), S(5, 0x20, 0x00));
  struct Case {
    uint8_t desc;
    Sense expected;
  } cases[] = {
      {0, S(5, 0x20, 0x00)},  // the unknown command before
      {0, S(2, 0x3A, 0x01)},  // then the drive's own state
      {1, S(2, 0x3A, 0x01)},  // in descriptor format too
  };
  for (const Case& c : cases) {
    d.In({0x03, c.desc, 0, 0, 18}, 18);
    EXPECT_EQ(d.last.status, 0);
    EXPECT_EQ(d.Byte(0), c.desc ? 0x72 : 0x70);
    EXPECT_EQ(DecodeSense(std::span(d.data).first(d.last.transferred)), c.expected);
  }
}

TEST(VirtualDriveBasics, RejectsUnknownCommandsAndBadFields) {
  struct Case {
    const char* profile;
    std::vector<uint8_t> cdb;
    Sense expected;
  } cases[] = {
      {"cd-r", {0xFF}, S(5, 0x20, 0x00)},
      {"cd-r", {0x1A, 0, 0x2A, 0, 64}, S(5, 0x20, 0x00)},  // MODE SENSE(6): ATAPI has none
      {"foreign:dvd+r", {0xDF, 0x11}, S(5, 0x20, 0x00)},
      {"foreign:dvd+r", {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10}, S(5, 0x20, 0x00)},
      {"cd-rom:cd-r", {0x46, 0x02}, S(5, 0x20, 0x00)},  // older firmware: no GET CONFIG
      {"cd-rw:cd-r", {0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x08}, S(5, 0x20, 0x00)},
      {"cd-r", {0x12, 0x00, 0x80, 0, 96}, S(5, 0x24, 0x00)},  // a page without EVPD
      {"cd-r", {0x12, 0x01, 0x83, 0, 96}, S(5, 0x24, 0x00)},  // unknown VPD page
      {"cd-r", {0x00, 0, 0, 0, 0, 0x01}, S(5, 0x24, 0x00)},   // link bit
      {"cd-r", {0x43, 0, 0x05, 0, 0, 0, 0, 0, 12}, S(5, 0x24, 0x00)},
      {"cd-r", {0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 16}, S(5, 0x30, 0x02)},    // DVD structure of a CD
      {"dvd+r", {0xAD, 0, 0, 0, 0, 0, 1, 0, 0, 16}, S(5, 0x24, 0x00)},   // layer 1 of one
      {"cd-r", {0x4A, 0x00, 0, 0, 0x10, 0, 0, 0, 8}, S(5, 0x24, 0x00)},  // not polled
      {"cd-r", {0x5A, 0, 0xEA, 0, 0, 0, 0, 0, 64}, S(5, 0x39, 0x00)},    // saved values
      {"cd-r", {0x51, 0x01, 0, 0, 0, 0, 0, 0, 34}, S(5, 0x24, 0x00)},
      {"cd-r", {0xBB, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}, S(5, 0x24, 0x00)},
      {"dvd-rom:dvd-rom", {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60}, S(5, 0x24, 0x00)},  // no page 5
  };
  for (const Case& c : cases) {
    TestDrive d(c.profile);
    std::vector<uint8_t> cdb = c.cdb;
    cdb.resize(12, 0);
    d.data.assign(256, 0);
    d.last = d.Drive().Execute(cdb, TransferDirection::In, d.data);
    EXPECT_EQ(d.last.status, 2) << c.profile << " op " << int(c.cdb[0]);
    EXPECT_EQ(d.LastSense(), c.expected) << c.profile << " op " << int(c.cdb[0]);
  }
}

TEST(VirtualDriveBasics, InquiryIsTheStandard96Bytes) {
  TestDrive d("cd-r");
  d.In({0x12, 0, 0, 0, 96}, 200);
  ASSERT_EQ(d.last.transferred, 96u);
  EXPECT_EQ(d.Byte(0), 0x05);  // CD/DVD device
  EXPECT_EQ(d.Byte(1), 0x80);  // removable
  EXPECT_EQ(d.Byte(4), 91);    // additional length
  EXPECT_EQ(d.Text(8, 8), d.Drive().Vendor());
  EXPECT_EQ(d.Text(16, 16), d.Drive().Product());
  EXPECT_EQ(d.Text(32, 4), d.Drive().Revision());
  EXPECT_EQ(d.Drive().Vendor(), "VIRTUAL ");
  EXPECT_EQ(d.Text(36, 10), "06/03/14");
  EXPECT_EQ(d.Text(46, 10), "VW16930142");
  d.In({0x12, 0, 0, 0, 36}, 96);
  EXPECT_EQ(d.last.transferred, 36u);  // the allocation limits the answer
  d.In({0x12, 1, 0x80, 0, 64}, 64);
  EXPECT_EQ(d.Text(4, d.Byte(3)), "VW16930142");
}

TEST(VirtualDriveBasics, CommandsTakeTheirModelledTime) {
  struct Case {
    std::vector<uint8_t> cdb;
    uint32_t length;
    double minSeconds, maxSeconds;
  } cases[] = {
      {{0x00}, 0, 0.00009, 0.00011},                                     // TUR ~0.1 ms
      {{0x12, 0, 0, 0, 96}, 96, 0.00019, 0.00021},                       // INQUIRY ~0.2 ms
      {{0x3C, 1, 1, 0, 0, 0, 0x00, 0xFF, 0x00}, 65280, 0.0019, 0.0021},  // 65280 B at 33 MB/s
      {{0x1B, 0, 0, 0, kStop}, 0, 0.4, 0.6},
      {{0x28, 0, 0, 0, 0x10, 0, 0, 0, 16}, 32768, 0.0001, 0.2},  // seek + 16 blocks
  };
  for (const Case& c : cases) {
    TestDrive d("dvd+r");
    std::vector<uint8_t> cdb = c.cdb;
    cdb.resize(12, 0);
    d.data.assign(c.length, 0);
    const double before = d.Seconds();
    d.Drive().Execute(cdb, c.length ? TransferDirection::In : TransferDirection::None, d.data);
    const double took = d.Seconds() - before;
    EXPECT_GE(took, c.minSeconds) << "op " << int(c.cdb[0]);
    EXPECT_LE(took, c.maxSeconds) << "op " << int(c.cdb[0]);
  }
  // A stopped disc spins up for the next access: the read pays for it.
  TestDrive d("dvd+r");
  d.In({0x1B, 0, 0, 0, kStop});
  const double before = d.Seconds();
  d.In({0x28, 0, 0, 0, 0, 0, 0, 0, 1}, 2048);
  EXPECT_GE(d.Seconds() - before, 1.5);
}

}  // namespace
}  // namespace dorvex::vdrive::test
