// The write parameters page: read, changed field by field and written back, whether or not
// the drive puts block descriptors in front of it.

#include "drive/commands/write_parameters.h"

#include <gtest/gtest.h>

#include "recording_drive.h"

namespace dorvex {
namespace {

using cmdtest::Cdb12;
using cmdtest::Check;
using cmdtest::Good;
using cmdtest::RecordingDrive;

// The length of page 5 including its two-byte header. MODE SENSE asks for 60 bytes, the 8-byte
// header plus this.
constexpr size_t kPageLength = 52;

// MODE SENSE(10) data of page 5 as a drive sends it: header, `descriptors` bytes of block
// descriptors, then the page with PS set and recognisable filler in the bytes left alone.
std::vector<uint8_t> PageAnswer(uint16_t descriptors, bool bufe, uint8_t pageCode = 0x05,
                                uint8_t pageLength = kPageLength - 2) {
  std::vector<uint8_t> data(8, 0);
  data[2] = 0x12;  // medium type
  data[6] = static_cast<uint8_t>(descriptors >> 8);
  data[7] = static_cast<uint8_t>(descriptors);
  // Block descriptors are filled with 0xEE so that any of them leaking into MODE SELECT would
  // show.
  data.insert(data.end(), descriptors, 0xEE);
  std::vector<uint8_t> page(size_t{pageLength} + 2);
  // Filler 0x80 + k marks each page byte, so any byte the code should leave alone can be checked
  // as copied through.
  for (size_t k = 0; k < page.size(); ++k) page[k] = static_cast<uint8_t>(0x80 + k);
  page[0] = static_cast<uint8_t>(0x80 | pageCode);
  page[1] = pageLength;
  // Bit 0x40 of byte 2 is the drive's buffer underrun setting. The 0x12 below it comes back
  // changed in every preset.
  page[2] = bufe ? 0x52 : 0x12;
  data.insert(data.end(), page.begin(), page.end());
  // The mode data length excludes its own two bytes. Without descriptors that is 8 + 52 - 2 = 58.
  const size_t modeDataLength = data.size() - 2;
  data[0] = static_cast<uint8_t>(modeDataLength >> 8);
  data[1] = static_cast<uint8_t>(modeDataLength);
  return data;
}

// What MODE SELECT must carry for preset 7 (track at once, test write off, pause 150,
// packet 32) over PageAnswer's page.
std::vector<uint8_t> Preset7Select() {
  std::vector<uint8_t> data = PageAnswer(0, true);
  data[0] = data[1] = 0;  // mode data length is reserved in MODE SELECT
  uint8_t* page = data.data() + 8;
  page[0] = 0x05;  // PS cleared
  page[2] = 0x41;  // BUFE, track at once
  page[3] = 0xC4;  // next session allowed, track mode 4
  page[4] = 10;    // Mode 1 data blocks
  page[5] = 0;
  page[8] = 0x00;
  page[10] = page[11] = page[12] = 0;
  // The packet size is big-endian in page bytes 10 to 13, and the pause in bytes 14 and 15, as
  // PresetFields shows with 0x01020304 and 0x1234.
  page[13] = 32;
  page[14] = 0;
  page[15] = 150;
  return data;
}

// One MODE SENSE(10) of page 5 with allocation 60 is sent, then MODE SELECT(10) with the PF bit
// (0x10) and a 60-byte parameter list.
TEST(SetWriteParameters, PageWithoutBlockDescriptors) {
  RecordingDrive drive;
  drive.Queue(Good(PageAnswer(0, true)));
  ASSERT_TRUE(SetWriteMode(drive.dev(), 7, false, false, 150, 32));
  ASSERT_EQ(drive.sent().size(), 2u);
  EXPECT_EQ(drive.sent()[0].cdb, Cdb12({0x5A, 0x00, 0x05, 0, 0, 0, 0, 0x00, 60, 0}));
  EXPECT_EQ(drive.sent()[1].cdb, Cdb12({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 60, 0}));
  EXPECT_EQ(drive.sent()[1].dataOut, Preset7Select());
}

// With 8 descriptor bytes the page needs 8 + 8 + 52 = 68 bytes, so the sense is repeated with
// allocation 68. MODE SELECT still sends 60 bytes with the descriptor length zeroed.
TEST(SetWriteParameters, PageAfterBlockDescriptorsIsFoundAndSentWithoutThem) {
  RecordingDrive drive;
  // The first answer is cut at 60 bytes; the header tells how much more there is.
  drive.Queue(Good(PageAnswer(8, true)));
  drive.Queue(Good(PageAnswer(8, true)));
  ASSERT_TRUE(SetWriteMode(drive.dev(), 7, false, false, 150, 32));
  ASSERT_EQ(drive.sent().size(), 3u);
  EXPECT_EQ(drive.sent()[0].length, 60u);
  EXPECT_EQ(drive.sent()[1].cdb, Cdb12({0x5A, 0x00, 0x05, 0, 0, 0, 0, 0x00, 68, 0}));
  EXPECT_EQ(drive.sent()[2].cdb, Cdb12({0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 60, 0}));
  EXPECT_EQ(drive.sent()[2].dataOut, Preset7Select());
}

// A page length of 0x36 makes a 56-byte page, and 8 + 56 = 64. The re-read and the MODE SELECT
// both use 64, and the page's last byte (55) arrives with its filler intact.
TEST(SetWriteParameters, LongerPageIsSentWhole) {
  RecordingDrive drive;
  drive.Queue(Good(PageAnswer(0, true, 0x05, 0x36)));
  drive.Queue(Good(PageAnswer(0, true, 0x05, 0x36)));
  ASSERT_TRUE(SetWriteMode(drive.dev(), 12, false, false, 150, 32));
  ASSERT_EQ(drive.sent().size(), 3u);
  EXPECT_EQ(drive.sent()[1].length, 64u);
  EXPECT_EQ(drive.sent()[2].length, 64u);
  EXPECT_EQ(drive.sent()[2].dataOut[8 + 55], 0x80 + 55);
}

// Only the MODE SENSE reply is queued, and MODE SELECT gets the default good reply. The drive's
// page has buffer underrun off, yet preset 7 with test write still yields 0x51, which is 0x41 plus
// test write 0x10.
TEST(SetWriteParameters, PresetFields) {
  struct Case {
    int preset;
    bool testWrite;
    uint8_t byte2, byte3, blockType, linkSize, sessionFormat;
  };
  const Case cases[] = {
      {0, false, 0x40, 0x27, 10, 0, 0x20}, {1, true, 0x51, 0xC4, 8, 0, 0},
      {3, false, 0x41, 0xC4, 9, 0, 0},     {5, false, 0x41, 0xC4, 12, 0, 0},
      {6, false, 0x41, 0xC4, 13, 0, 0},    {7, true, 0x51, 0xC4, 10, 0, 0},
      {8, false, 0x61, 0xC0, 0, 7, 0},     {9, false, 0x42, 0x04, 8, 0, 0},
      {11, false, 0x42, 0xC4, 8, 0, 0},    {12, true, 0x70, 0xC5, 8, 16, 0},
      {13, false, 0x61, 0xC4, 8, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    RecordingDrive drive;
    drive.Queue(Good(PageAnswer(0, false)));
    ASSERT_TRUE(SetWriteMode(drive.dev(), c.preset, c.testWrite, false, 0x1234, 0x01020304));
    const std::vector<uint8_t>& out = drive.sent().back().dataOut;
    ASSERT_EQ(out.size(), 60u);
    const uint8_t* page = out.data() + 8;
    EXPECT_EQ(page[2], c.byte2);
    EXPECT_EQ(page[3], c.byte3);
    EXPECT_EQ(page[4], c.blockType);
    EXPECT_EQ(page[5], c.linkSize);
    EXPECT_EQ(page[8], c.sessionFormat);
    EXPECT_EQ(std::vector<uint8_t>(page + 10, page + 16),
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x12, 0x34}));
  }
}

// With the fourth argument set, bit 0x40 of byte 2 follows the drive's page: 0x41 when the drive
// had it, 0x01 when not.
TEST(SetWriteParameters, KeepsTheDrivesBufferUnderrunSetting) {
  for (const bool driveBufe : {false, true}) {
    RecordingDrive drive;
    drive.Queue(Good(PageAnswer(0, driveBufe)));
    ASSERT_TRUE(SetWriteMode(drive.dev(), 7, false, true, 150, 32));
    EXPECT_EQ(drive.sent().back().dataOut[8 + 2], driveBufe ? 0x41 : 0x01);
  }
}

TEST(SetWriteParameters, SubHeaderOnlyWhenGiven) {
  // WriteModePreset yields the same fields SetWriteMode would send. The sub-header is then added
  // by hand.
  WriteParameters params = *WriteModePreset(7, false, false, 150, 32);
  params.subHeader = std::array<uint8_t, 4>{0x01, 0x02, 0x08, 0x00};
  RecordingDrive drive;
  drive.Queue(Good(PageAnswer(0, true)));
  ASSERT_TRUE(SetWriteParameters(drive.dev(), params));
  const std::vector<uint8_t>& out = drive.sent().back().dataOut;
  // The four sub-header bytes land at buffer bytes 56 to 59, the last four bytes of the 52-byte
  // page.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 56, out.end()),
            (std::vector<uint8_t>{0x01, 0x02, 0x08, 0x00}));
}

TEST(SetWriteParameters, NoModeSelectWithoutAWholePage) {
  struct Case {
    const char* name;
    std::vector<cmdtest::Reply> replies;
    size_t commands;
  };
  // The answer is cut at 20 bytes, inside the page that the header places from byte 8 on.
  std::vector<uint8_t> cut = PageAnswer(0, true);
  cut.resize(20);
  std::vector<uint8_t> cutAfterDescriptors = PageAnswer(8, true);
  cutAfterDescriptors.resize(60);
  // Each case must fail without a MODE SELECT (0x55). A page length of 0x0A gives a 12-byte page,
  // which stops before the pause bytes 14 and 15. A descriptor length of 0xFFF0 puts the page past
  // what a 16-bit allocation length can ask for.
  const Case cases[] = {
      {"mode sense fails", {Check(5, 0x24, 0x00)}, 1},
      {"answer stops inside the page", {Good(cut)}, 1},
      {"header only", {Good({0x00, 0x06, 0, 0, 0, 0, 0, 0})}, 1},
      {"another page", {Good(PageAnswer(0, true, 0x2A))}, 1},
      {"page too short for the fields", {Good(PageAnswer(0, true, 0x05, 0x0A))}, 1},
      {"descriptors beyond any allocation", {Good(PageAnswer(0xFFF0, true))}, 1},
      {"descriptors and a drive that sends less than it claims",
       {Good(PageAnswer(8, true)), Good(cutAfterDescriptors)},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDrive drive;
    for (const cmdtest::Reply& r : c.replies) drive.Queue(r);
    EXPECT_FALSE(SetWriteMode(drive.dev(), 7, false, false, 150, 32));
    EXPECT_EQ(drive.sent().size(), c.commands);
    for (const cmdtest::Sent& s : drive.sent()) EXPECT_NE(s.cdb[0], 0x55);
  }
}

// Presets outside the table fail before any command is sent.
TEST(SetWriteParameters, PresetsBeyondTheTableSendNothing) {
  for (const int preset : {14, 15, 100, -1}) {
    RecordingDrive drive;
    EXPECT_FALSE(SetWriteMode(drive.dev(), preset, false, false, 150, 32)) << preset;
    EXPECT_TRUE(drive.sent().empty()) << preset;
  }
}

// MODE SELECT is refused here, and its sense stays readable after SetWriteMode returns false.
TEST(SetWriteParameters, RefusedModeSelectKeepsItsSense) {
  RecordingDrive drive;
  drive.Queue(Good(PageAnswer(0, true)));
  drive.Queue(Check(5, 0x26, 0x00));
  EXPECT_FALSE(SetWriteMode(drive.dev(), 12, false, false, 150, 32));
  EXPECT_TRUE(drive.dev().SenseIs(5, 0x26, 0x00));
}

}  // namespace
}  // namespace dorvex
