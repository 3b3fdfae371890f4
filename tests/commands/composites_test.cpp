// Block sizes of READ CD, the region state and setting, and the tray state: the decisions
// the composites make on arguments and on what the drive answers.

#include <gtest/gtest.h>

#include "drive/commands/mmc.h"
#include "drive/commands/region.h"
#include "drive/commands/tray.h"
#include "recording_drive.h"

namespace dorvex {
namespace {

using cmdtest::Check;
using cmdtest::Good;
using cmdtest::RecordingDrive;

// A size of -1 marks a combination ReadCd refuses without sending; types 6 and 7 give 0 whatever
// is selected.
TEST(ReadCdSectorSize, SizesOfEverySectorTypeAndField) {
  struct Case {
    uint8_t type, selection, errorField;
    int32_t bytes;
  };
  const Case cases[] = {
      {0, 0x10, 0, 2352},  // any sector, user data: the error-rate scans' block
      {1, 0xF8, 2, 2648}, {1, 0x08, 1, 2646}, {0, 0x00, 0, -1},   {1, 0x02, 0, -1},
      {2, 0x10, 0, 2048}, {2, 0x10, 1, 2342}, {2, 0x10, 2, 2344}, {3, 0x10, 0, 2336},
      {4, 0x10, 0, 2048}, {5, 0x10, 0, 2328}, {4, 0x30, 0, -1},   {5, 0xB8, 1, -1},
      {2, 0xB0, 0, 2064}, {3, 0xB0, 0, 2352}, {4, 0xF0, 0, 2072}, {5, 0x58, 2, 2632},
      {4, 0x40, 0, 8},    {2, 0x40, 0, 0},    {2, 0x40, 1, 294},  {2, 0x02, 0, 0},
      {4, 0xE0, 0, 24},   {2, 0x08, 0, -1},   {2, 0x80, 0, -1},   {2, 0x10, 3, -1},
      {6, 0x10, 0, 0},    {7, 0xF8, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadCdSectorSize(c.type, c.selection, c.errorField), c.bytes)
        << "type " << int{c.type} << " selection " << std::hex << int{c.selection}
        << " error field " << int{c.errorField};
  }
}

// Regions outside 1–8 are rejected before any command goes out.
TEST(Region, InvalidRegionsSendNothing) {
  for (const int region : {0, 9, -1, 255}) {
    RecordingDrive drive;
    EXPECT_FALSE(SetRegion(drive.dev(), region)) << region;
    EXPECT_TRUE(drive.sent().empty()) << region;
  }
}

TEST(Region, ReportedRegionFromTheMask) {
  struct Case {
    uint8_t mask;
    int region;
  };
  // The expected region is one more than the highest cleared bit: 0xEC clears bits 0, 1 and 4,
  // giving 5; 0x00 gives 8, and 0xFF, with none cleared, gives 0.
  const Case cases[] = {{0xFD, 2}, {0xFF, 0}, {0xFE, 1}, {0x7F, 8},
                        {0xF0, 4}, {0x00, 8}, {0xEC, 5}};
  for (const Case& c : cases) {
    RecordingDrive drive;
    // An 8-byte REPORT KEY answer with the mask in byte 5.
    drive.Queue(Good({0x00, 0x06, 0x00, 0x00, 0x25, c.mask, 0x01, 0x00}));
    EXPECT_EQ(ReportRegion(drive.dev()), c.region) << std::hex << int{c.mask};
  }
  // RegionMask and RegionFromMask must round-trip every valid region.
  for (int region = 1; region <= 8; ++region) {
    EXPECT_EQ(RegionFromMask(RegionMask(region)), region);
  }
}

TEST(Region, UnknownWhenTheDriveFailsOrSendsNoMask) {
  RecordingDrive failing;
  failing.Queue(Check(5, 0x24, 0x00));
  // A failed command yields -1 and keeps the drive's sense.
  EXPECT_EQ(ReportRegion(failing.dev()), -1);
  EXPECT_TRUE(failing.dev().SenseIs(5, 0x24, 0x00));

  RecordingDrive shortAnswer;  // five bytes: the mask byte never came
  shortAnswer.Queue(Good({0x00, 0x06, 0x00, 0x00, 0x25}));
  EXPECT_EQ(ReportRegion(shortAnswer.dev()), -1);
}

TEST(Tray, StateFromTheMediaEvent) {
  struct Case {
    const char* name;
    cmdtest::Reply reply;
    bool open, closed;
  };
  // Byte 5 of the event answer decides: 1 means open, 0 or 2 closed; a failed or short answer is
  // neither, so TrayClosed is not simply the negation of TrayOpen.
  const Case cases[] = {
      {"open", Good({0x00, 0x06, 0x04, 0x10, 0x00, 0x01, 0x00, 0x00}), true, false},
      {"closed with disc", Good({0x00, 0x06, 0x04, 0x10, 0x00, 0x02, 0x00, 0x00}), false, true},
      {"closed empty", Good({0x00, 0x06, 0x04, 0x10, 0x00, 0x00, 0x00, 0x00}), false, true},
      {"command fails", Check(5, 0x20, 0x00), false, false},
      {"answer without the status byte", Good({0x00, 0x02, 0x04, 0x10, 0x00}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDrive drive;
    // TrayOpen and TrayClosed each send their own command, so the same reply is queued once for
    // each.
    drive.Queue(c.reply);
    drive.Queue(c.reply);
    EXPECT_EQ(TrayOpen(drive.dev()), c.open);
    EXPECT_EQ(TrayClosed(drive.dev()), c.closed);
  }
}

}  // namespace
}  // namespace dorvex
