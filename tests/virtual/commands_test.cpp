// The answers and state changes of single commands: mode pages, region, reading, speeds, the
// vendor queries.
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace dorvex::vdrive::test {
namespace {

std::vector<uint8_t> WriteParametersList(TestDrive& d) {
  d.In({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60}, 60);
  return std::vector<uint8_t>(d.data.begin(), d.data.begin() + d.last.transferred);
}

TEST(ModePages, CapabilitiesFollowTheLoadedMedium) {
  struct Case {
    const char* profile;
    uint16_t maxRead, maxWrite;  // page bytes 8-9 and 18-19, kB/s
    uint16_t descriptors;
  } cases[] = {
      {"cd-r", 8467, 8467, 7},       // 48x, all CD-R speeds
      {"cd-rw", 7056, 1764, 2},      // 40x read; a 10x disc: 10x and 4x
      {"dvd+r", 22160, 22160, 6},    // 16x
      {"dvd+r-dl", 16620, 3324, 1},  // 12x read; a 2.4x disc
      {"dvd-rom", 22160, 0, 0},
  };
  for (const Case& c : cases) {
    TestDrive d(c.profile);
    d.In({0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0x10, 0x00}, 4096);
    ASSERT_EQ(d.last.status, 0) << c.profile;
    const size_t page = 8;
    EXPECT_EQ(d.Byte(page) & 0x3F, 0x2A);
    EXPECT_EQ(d.Byte(page + 1), 30 + 4 * c.descriptors) << c.profile;
    EXPECT_EQ(d.Be16(0) + 2u, d.last.transferred);
    EXPECT_EQ(d.Be16(page + 8), c.maxRead) << c.profile;
    EXPECT_EQ(d.Be16(page + 18), c.maxWrite) << c.profile;
    EXPECT_EQ(d.Be16(page + 30), c.descriptors) << c.profile;
    if (c.descriptors) {
      EXPECT_EQ(d.Be16(page + 34), c.maxWrite) << c.profile;
    }
  }
}

TEST(ModePages, WriteParametersAreKeptAndChangedByModeSelect) {
  TestDrive d("cd-r-blank");
  std::vector<uint8_t> list = WriteParametersList(d);
  ASSERT_EQ(list.size(), 60u);
  EXPECT_EQ(list[8], 0x05);
  EXPECT_EQ(list[9], 0x32);
  EXPECT_EQ(list[10], 0x41);  // BUFE, track at once
  list[0] = list[1] = 0;
  list[10] = 0x52;  // BUFE, test write, session at once
  list[12] = 0x0A;  // Mode 2 form 1
  list[21] = 32;    // packet size
  d.Out({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60}, list);
  EXPECT_EQ(d.last.status, 0);
  const std::vector<uint8_t> changed = WriteParametersList(d);
  EXPECT_EQ(changed[10], 0x52);
  EXPECT_EQ(changed[12], 0x0A);
  EXPECT_EQ(changed[21], 32);

  struct Bad {
    size_t at;
    uint8_t value;
    Sense expected;
  } bad[] = {{10, 0x47, S(5, 0x26, 0)},  // write type 7
             {12, 0x05, S(5, 0x26, 0)},  // data block type 5
             {8, 0x07, S(5, 0x26, 0)}};  // a page the drive does not have
  for (const Bad& b : bad) {
    std::vector<uint8_t> wrong = changed;
    wrong[b.at] = b.value;
    d.Out({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60}, wrong);
    EXPECT_EQ(d.LastSense(), b.expected) << b.at;
  }
  d.Out({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60},
        std::vector<uint8_t>(changed.begin(), changed.begin() + 30));
  EXPECT_EQ(d.LastSense(), S(5, 0x1A, 0));      // fewer bytes than the list length
  EXPECT_EQ(WriteParametersList(d)[10], 0x52);  // nothing changed by the failures
}

TEST(Region, ChangesAreCountedAndTheLastOneSticks) {
  TestDrive d("dvd-rom");
  const auto report = [&] {
    d.In({0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x08}, 8);
    EXPECT_EQ(d.last.status, 0);
    return std::array<uint8_t, 3>{static_cast<uint8_t>(d.Byte(4) >> 6),
                                  static_cast<uint8_t>(d.Byte(4) & 7), d.Byte(5)};
  };
  const auto set = [&](uint8_t mask) {
    d.Out({0xA3, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x06}, {0, 6, 0, 0, mask, 0, 0, 0});
    return d.LastSense();
  };
  EXPECT_EQ(report(), (std::array<uint8_t, 3>{0, 5, 0xFF}));  // no region yet, 5 changes
  EXPECT_EQ(d.Byte(6), 1);                                    // RPC phase II
  EXPECT_EQ(set(0xFC), S(5, 0x26, 0));                        // two regions at once
  EXPECT_EQ(set(0xFD), kGood);
  EXPECT_EQ(report(), (std::array<uint8_t, 3>{1, 4, 0xFD}));
  EXPECT_EQ(set(0xFD), kGood);  // the same region again costs nothing
  EXPECT_EQ(report(), (std::array<uint8_t, 3>{1, 4, 0xFD}));
  for (uint8_t mask : {uint8_t{0xFE}, uint8_t{0xFB}, uint8_t{0xF7}, uint8_t{0x7F}}) {
    EXPECT_EQ(set(mask), kGood);
  }
  EXPECT_EQ(report(), (std::array<uint8_t, 3>{3, 0, 0x7F}));  // permanent now
  EXPECT_EQ(set(0xFE), S(5, 0x6F, 0x05));
}

TEST(Reading, UnrecordedAreasFailAsOnARealDrive) {
  struct Case {
    const char* profile;
    uint32_t lba;
    uint16_t blocks;
    Sense expected;
    uint32_t transferredBlocks;
  } cases[] = {
      {"cd-r", 329990, 4, kGood, 4},
      {"cd-r", 329998, 4, S(5, 0x21, 0), 2},            // past the lead-out
      {"cd-r-blank", 0, 1, S(5, 0x64, 0), 0},           // blank track
      {"cd-multisession", 19999, 2, S(3, 0x11, 0), 1},  // into the gap between sessions
      {"cd-multisession", 31500, 1, kGood, 1},
      {"dvd+r", 2000000, 1, S(5, 0x21, 0), 0},  // beyond the closed disc
      {"dvd+r-blank", 100, 1, S(3, 0x11, 0), 0},
      {"dvd+r-dl", 3000000, 16, kGood, 16},  // layer 1
  };
  for (const Case& c : cases) {
    TestDrive d(c.profile);
    const uint32_t lba = c.lba;
    d.In({0x28, 0, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16),
          static_cast<uint8_t>(lba >> 8), static_cast<uint8_t>(lba), 0, 0,
          static_cast<uint8_t>(c.blocks)},
         c.blocks * 2048u);
    EXPECT_EQ(d.LastSense(), c.expected) << c.profile << " " << c.lba;
    EXPECT_EQ(d.last.transferred, c.transferredBlocks * 2048u) << c.profile << " " << c.lba;
    if (c.transferredBlocks) {
      EXPECT_EQ(d.Be32(0), c.lba);  // each block starts with its LBA
    }
  }
}

TEST(Reading, DataRepeatsAndReadCdSelectsFields) {
  TestDrive d("cd-multisession");
  d.In({0x28, 0, 0, 0, 0x10, 0, 0, 0, 1}, 2048);
  const std::vector<uint8_t> first = d.data;
  d.In({0x28, 0, 0, 0, 0x10, 0, 0, 0, 1}, 2048);
  EXPECT_EQ(d.data, first);
  // A buffer shorter than the blocks asked for gets what fits, blocks cut off included.
  d.In({0x28, 0, 0, 0, 0x10, 0, 0, 0, 2}, 3000);
  EXPECT_EQ(d.last.transferred, 3000u);
  EXPECT_EQ(std::vector<uint8_t>(d.data.begin(), d.data.begin() + 2048), first);
  EXPECT_EQ(d.Be32(2048), 0x1001u);

  // Bytes per block of READ CD for each field selection, on a Mode 2 form 1 track.
  struct Case {
    uint8_t type, byte9, sub;
    uint32_t bytes;  // 0: rejected with 05/24/00 or 05/64/00
  } cases[] = {{0, 0x10, 0, 2048}, {4, 0x10, 0, 2048}, {4, 0xF8, 0, 2352}, {4, 0x58, 0, 2336},
               {4, 0x60, 0, 12},   {4, 0xF8, 2, 2368}, {4, 0xF8, 1, 2448}, {4, 0x12, 0, 2342},
               {4, 0x30, 0, 0},    {2, 0x10, 0, 0},    {4, 0x08, 0, 0},    {6, 0x10, 0, 0}};
  for (const Case& c : cases) {
    d.In({0xBE, static_cast<uint8_t>(c.type << 2), 0, 0, 0x10, 0, 0, 0, 1, c.byte9, c.sub}, 3000);
    EXPECT_EQ(d.last.transferred, c.bytes) << int(c.type) << " " << int(c.byte9);
    EXPECT_EQ(d.last.status, c.bytes ? 0 : 2) << int(c.type) << " " << int(c.byte9);
  }
  // A raw sector: sync, then the BCD header time of LBA 4096 (00:56:46) in mode 2.
  d.In({0xBE, 0, 0, 0, 0x10, 0, 0, 0, 1, 0xF8}, 2352);
  EXPECT_EQ(d.Be32(0), 0x00FFFFFFu);
  EXPECT_EQ(d.Be32(12), 0x00564602u);
}

TEST(Speeds, SetCdSpeedAndPerformanceAgree) {
  TestDrive d("dvd+r");
  d.In({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0x03}, 1024);
  ASSERT_EQ(d.last.status, 0);
  EXPECT_EQ(d.Be32(0), 4 + 16 * 6u);
  EXPECT_EQ(d.Be32(16), 22160u);  // read speed of the first descriptor
  EXPECT_EQ(d.Be32(20), 22160u);  // write speed
  EXPECT_EQ(d.Be32(12), 2295103u);
  d.In({0xBB, 0, 0x15, 0xA4, 0x15, 0xA4});  // 4x (5540 kB/s)
  d.In({0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0x01, 0x00}, 256);
  EXPECT_EQ(d.Be16(8 + 14), 5540);  // current read speed
  EXPECT_EQ(d.Be16(8 + 28), 5540);  // current write speed
  // Reading at 4x is slower than at the top speed.
  const auto readTime = [&] {
    const double before = d.Seconds();
    d.In({0x28, 0, 0, 0x10, 0, 0, 0, 0, 32}, 65536);
    d.In({0x28, 0, 0, 0x10, 0, 0x20, 0, 0, 32}, 65536);
    return d.Seconds() - before;
  };
  const double slow = readTime();
  d.In({0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_LT(readTime(), slow);
  TestDrive rom("dvd-rom");
  rom.In({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0x03}, 1024);
  EXPECT_EQ(rom.Be32(16), 22160u);
  EXPECT_EQ(rom.Be32(20), 0u);  // not writable
}

TEST(Events, TrayAndMediaStatus) {
  TestDrive d("cd-r");
  const auto status = [&] {
    d.In({0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 8}, 8);
    EXPECT_EQ(d.Byte(2), 0x04);  // media class
    return std::pair<uint8_t, uint8_t>(d.Byte(4), d.Byte(5));
  };
  EXPECT_EQ(status(), (std::pair<uint8_t, uint8_t>(0, 0x02)));  // present, closed
  d.In({0x1B, 0, 0, 0, 0x02});
  EXPECT_EQ(status(), (std::pair<uint8_t, uint8_t>(3, 0x01)));  // removal; tray open
  EXPECT_EQ(status(), (std::pair<uint8_t, uint8_t>(0, 0x01)));  // reported once
  d.In({0x1B, 0, 0, 0, 0x03});
  d.Wait(3);
  EXPECT_EQ(status(), (std::pair<uint8_t, uint8_t>(2, 0x02)));  // new medium
  EXPECT_EQ(d.TestUnitReady(), S(6, 0x28, 0));
  d.In({0x1E, 0, 0, 0, 1});  // prevent removal
  d.In({0x1B, 0, 0, 0, 0x02});
  EXPECT_EQ(d.LastSense(), S(5, 0x53, 0x02));
}

TEST(VendorQueries, AnswerInTheFamilyLayouts) {
  TestDrive d("dvd+r");
  d.In({0xDF, 0x00, 0x04}, 128);
  EXPECT_EQ(d.Be16(6), 1000);
  EXPECT_EQ(d.Be16(8), 930);
  EXPECT_EQ(d.Be16(18), 1000);
  EXPECT_EQ(d.Be16(20), 1070);
  d.In({0xDF, 0x11}, 128);
  EXPECT_EQ(d.Be16(0), 0xC24F);
  d.In({0xDF, 0x00, 0x03, 0x01}, 12);
  EXPECT_EQ(d.Text(0, 8), "MCC");
  EXPECT_EQ(d.Text(8, 3), "004");
  d.In({0xDF, 0x00, 0x03, 0x00, 0, 0, 0, 0xFF, 0xFE}, 0xFFFE);
  EXPECT_EQ(d.last.transferred, 0xFFFEu);
  EXPECT_EQ(d.Be32(0), 0x01309724u);  // CD-R, 48x, lead-in 97:24:...
  size_t records = 0;
  while (d.Byte(16 * records) != 0) ++records;
  EXPECT_EQ(records, 15u);

  TestDrive minus("dvd-r");
  minus.In({0xDF, 0x00, 0x03, 0x01}, 12);
  EXPECT_EQ(minus.Text(0, 12), "MCC 03RG20");
}

TEST(VendorQueries, BooktypeIsKeptAndWrittenOnDvdPlusRw) {
  TestDrive d("dvd+rw");
  d.In({0xDF, 0x00, 0x0F, 0xFF}, 128);
  EXPECT_EQ(d.LastSense(), S(5, 0x24, 0));        // the probe: rejected by a supporting firmware
  d.In({0xDF, 0x00, 0x0F, 0x00, 0, 0, 0, 1, 2});  // setting for later discs: DVD+RW
  EXPECT_EQ(d.last.status, 0);
  d.In({0xDF, 0x00, 0x0F, 0x00}, 128);
  EXPECT_EQ(d.Byte(0), 2);
  d.In({0xDF, 0x00, 0x0F, 0x00, 0, 0, 0, 2, 1});  // write DVD-ROM onto this disc
  EXPECT_EQ(d.last.status, 0);
  d.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 16}, 16);
  EXPECT_EQ(d.Byte(4) >> 4, 0);

  struct Case {
    const char* profile;
    Sense expected;
  } cases[] = {
      {"dvd+rw-blank", S(5, 0x30, 0x05)}, {"dvd+r", S(5, 0x24, 0)}, {"empty", S(2, 0x3A, 0x01)}};
  for (const Case& c : cases) {
    TestDrive other(c.profile);
    other.In({0xDF, 0x00, 0x0F, 0x00, 0, 0, 0, 2, 1});
    EXPECT_EQ(other.LastSense(), c.expected) << c.profile;
  }
}

}  // namespace
}  // namespace dorvex::vdrive::test
