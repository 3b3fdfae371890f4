// What burning and reading programs meet beyond plain writing: bad spots on reads, the write
// modes the drive takes, blanking, reserved tracks, the buffer's fill and the sub-channel.
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace dorvex::vdrive::test {
namespace {

constexpr Sense kUnrecovered{3, 0x11, 0x00};
constexpr const char* kCdBadSpot =
    R"({"disc": {"profile": "cd-r", "defects": [{"kind": "unreadable", "lba": 3000, "length": 10}]}})";

Profile FromJson(const char* json) {
  std::string error;
  auto profile = ParseJsonProfile(json, "test", error);
  if (!profile) ADD_FAILURE() << error;
  return profile ? std::move(*profile) : Profile{};
}

TEST(BadSpots, ReadsFailThereWithTheMediumError) {
  TestDrive d(FromJson(kCdBadSpot));
  d.TestUnitReady();
  // READ(10) of 2998-3001: the two good blocks come, then the medium error.
  d.In({0x28, 0, 0, 0, 0x0B, 0xB6, 0, 0, 4}, 4 * 2048);
  EXPECT_EQ(d.LastSense(), kUnrecovered);
  EXPECT_EQ(d.last.transferred, 2u * 2048);
  // Past the spot the disc reads again.
  d.In({0x28, 0, 0, 0, 0x0B, 0xC2, 0, 0, 4}, 4 * 2048);
  EXPECT_EQ(d.last.status, 0);
  // READ CD without C2 information stops before the bad block.
  d.In({0xBE, 0, 0, 0, 0x0B, 0xB7, 0, 0, 2, 0x10, 0}, 2 * 2048);
  EXPECT_EQ(d.LastSense(), kUnrecovered);
  EXPECT_EQ(d.last.transferred, 2048u);
  // With C2 pointers (and with the block error byte): the bad block comes with every pointer
  // set, the good one with none.
  for (const int field : {0x02, 0x04}) {
    const uint32_t c2 = field == 0x02 ? 294 : 296;
    d.In({0xBE, 0, 0, 0, 0x0B, 0xB7, 0, 0, 2, static_cast<uint8_t>(0x10 | field), 0},
         2 * (2048 + c2));
    EXPECT_EQ(d.LastSense(), kUnrecovered);
    ASSERT_EQ(d.last.transferred, 2 * (2048 + c2));
    for (uint32_t i = 0; i < c2; ++i) {
      ASSERT_EQ(d.Byte(2048 + i), 0) << i;
      const uint8_t expected = field == 0x04 && i == 1 ? 0 : 0xFF;
      ASSERT_EQ(d.Byte(2 * 2048 + c2 + i), expected) << i;
    }
  }
}

TEST(WriteModes, ModeSelectRefusesWhatTheDriveDoesNotOffer) {
  TestDrive d("cd-r-blank");
  d.In({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60}, 60);
  std::vector<uint8_t> list(d.data.begin(), d.data.begin() + 60);
  list[0] = list[1] = 0;
  const struct {
    uint8_t writeType, blockType;
    bool taken;
  } cases[] = {{0, 8, true},  {1, 8, true},  {2, 8, true},
               {1, 0, true},  {1, 13, true}, {3, 8, false},  // raw
               {4, 8, false},                                // layer jump: no dual-layer DVD-R here
               {1, 1, false}, {1, 2, false}, {1, 3, false}};  // raw blocks, R-W sub-channel
  for (const auto& c : cases) {
    list[10] = static_cast<uint8_t>(0x40 | c.writeType);
    list[12] = c.blockType;
    d.Out({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60}, list);
    EXPECT_EQ(d.last.status == 0, c.taken) << int(c.writeType) << " " << int(c.blockType);
  }
}

TEST(Blanking, RewritableDiscsBlankAndOthersRefuse) {
  struct Case {
    const char* profile;
    uint8_t type;
    Sense sense;
  } cases[] = {{"cd-rw", 1, {}},
               {"cd-rw", 0, {}},
               {"dvd-rw", 1, {}},
               {"cd-r", 1, {5, 0x30, 0x06}},
               {"dvd+rw", 1, {5, 0x30, 0x06}},
               {"cd-rw", 2, {5, 0x24, 0x00}}};  // blanking a track: not offered
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.type));
    TestDrive d(c.profile);
    d.TestUnitReady();
    // Sent with IMMED: the drive is busy (operation in progress) until the blank is done.
    d.In({0xA1, static_cast<uint8_t>(0x10 | c.type), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(d.LastSense(), c.sense);
    if (d.last.status != 0) continue;
    EXPECT_EQ(d.TestUnitReady(), (Sense{2, 0x04, 0x07}));
    d.Wait(3600);
    EXPECT_EQ(d.TestUnitReady(), Sense{});
    // READ DISC INFORMATION: blank, erasable.
    d.In({0x51, 0, 0, 0, 0, 0, 0, 0, 34}, 34);
    EXPECT_EQ(d.Byte(2), 0x10);
    // A blanked DVD-RW is in sequential recording (profile 14h).
    d.In({0x46, 0x01, 0, 0, 0, 0, 0, 0, 8}, 8);
    if (std::string(c.profile) == "dvd-rw") {
      EXPECT_EQ(d.Be16(6), 0x14);
    }
  }
}

TEST(ReservedTracks, DiscAtOnceWritesTheReservedTrack) {
  TestDrive d("dvd-r-blank");
  d.TestUnitReady();
  // RESERVE TRACK of 32 blocks, then disc at once (write type 2).
  d.In({0x53, 0, 0, 0, 0, 0, 0, 0, 32, 0});
  ASSERT_EQ(d.last.status, 0);
  d.In({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60}, 60);
  std::vector<uint8_t> list(d.data.begin(), d.data.begin() + 60);
  list[0] = list[1] = 0;
  list[10] = 0x42;
  d.Out({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60}, list);
  ASSERT_EQ(d.last.status, 0);
  d.Out({0x2A, 0, 0, 0, 0, 0, 0, 0, 32}, std::vector<uint8_t>(32 * 2048, 0x5A));
  EXPECT_EQ(d.last.status, 0);
  // Nothing can be reserved while a track is being written.
  d.In({0x53, 0, 0, 0, 0, 0, 0, 0, 32, 0});
  EXPECT_EQ(d.LastSense(), (Sense{5, 0x2C, 0x00}));
  // READ BUFFER CAPACITY: 2 MB, some of it still holding the data.
  d.In({0x5C, 0, 0, 0, 0, 0, 0, 0, 12}, 12);
  EXPECT_EQ(d.Be16(0), 10);
  EXPECT_EQ(d.Be32(4), 2048u * 1024);
  EXPECT_LT(d.Be32(8), 2048u * 1024);
  // A disc at once without a reserved track has no cue to follow.
  TestDrive fresh("dvd-r-blank");
  fresh.TestUnitReady();
  fresh.Out({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60}, list);
  fresh.Out({0x2A, 0, 0, 0, 0, 0, 0, 0, 1}, std::vector<uint8_t>(2048));
  EXPECT_EQ(fresh.LastSense(), (Sense{5, 0x2C, 0x00}));
}

TEST(SubChannel, CurrentPositionAndNoCatalogueNumber) {
  TestDrive d("cd-multisession");
  d.TestUnitReady();
  d.In({0x28, 0, 0, 0, 0x7B, 0x0C, 0, 0, 1}, 2048);  // block 31500, track 2
  // Current position, LBA form: track 2, index 1, absolute 31501, relative 1.
  d.In({0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 16}, 16);
  ASSERT_EQ(d.last.status, 0);
  EXPECT_EQ(d.Be16(2), 12);
  EXPECT_EQ(d.Byte(4), 0x01);
  EXPECT_EQ(d.Byte(5), 0x14);
  EXPECT_EQ(d.Byte(6), 2);
  EXPECT_EQ(d.Be32(8), 31501u);
  EXPECT_EQ(d.Be32(12), 1u);
  // The media catalogue number and track 1's ISRC: not valid on this disc.
  for (const int format : {0x02, 0x03}) {
    d.In({0x42, 0, 0x40, static_cast<uint8_t>(format), 0, 0, 1, 0, 24}, 24);
    ASSERT_EQ(d.last.status, 0);
    EXPECT_EQ(d.Be16(2), 20);
    EXPECT_EQ(d.Byte(8) & 0x80, 0);
  }
  // Without SubQ only the header.
  d.In({0x42, 0, 0, 0x01, 0, 0, 0, 0, 16}, 16);
  EXPECT_EQ(d.last.transferred, 4u);
}

}  // namespace
}  // namespace dorvex::vdrive::test
