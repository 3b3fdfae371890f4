// Every built-in disc and drive model answers what it claims to be: the fields the program's
// identification reads, and the kinds those fields lead to.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "virtual/builtin_profiles.h"

namespace dorvex::vdrive::test {
namespace {

// The drive kind the page 2Ah capabilities and the GET CONFIGURATION profile list give.
int DriveKindFromAnswers(TestDrive& d) {
  // The page follows an 8-byte header, so bytes 10 and 11 are page bytes 2 and 3; a failed MODE
  // SENSE gives kind 0.
  d.In({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 42}, 42);
  if (d.last.status) return 0;
  const uint8_t r = d.Byte(10), w = d.Byte(11);
  // Checks run in order and the first match wins; r = 0x08 with w = 0x00 skips this one and
  // returns 2 on the next.
  if (!(w & 0x01) && !(r & 0x08)) return 1;
  if ((r & 0x08) && !(w & 0x02)) return 2;
  if (!(r & 0x08) && (w & 0x02)) return 3;
  // Reached only when r bit 0x08 and w bit 0x02 are both set or both clear. A failed GET
  // CONFIGURATION gives 4.
  d.In({0x46, 2, 0, 0, 0, 0, 0, 0, 248}, 248);
  if (d.last.status) return 4;
  int sum = 0;
  // The first feature's descriptors start at byte 12, four bytes each, for Byte(11) bytes; the
  // byte after each start is the low byte of a profile number.
  for (size_t at = 12; at < 12u + d.Byte(11); at += 4) {
    // Each of the four recognised profiles adds its own bit, so sum records which were listed:
    // 0x11 and 0x13 give 3, hence kind 10.
    switch (d.Byte(at + 1)) {
      case 0x11:
        sum += 1;
        break;
      case 0x13:
        sum += 2;
        break;
      case 0x1B:
        sum += 4;
        break;
      case 0x1A:
        sum += 8;
        break;
    }
  }
  // Any other combination, including none of the four, falls to 4.
  switch (sum) {
    case 1:
      return 5;
    case 2:
      return 8;
    case 3:
      return 10;
    case 4:
      return 6;
    case 12:
      return 9;
    case 15:
      return 11;
    default:
      return 4;
  }
}

// Maps the current profile (bytes 6-7 of the GET CONFIGURATION header) to a kind; a failed command
// or an unlisted profile keeps the provisional kind.
int KindOfProfile(TestDrive& d, int provisional) {
  d.In({0x46, 0, 0, 0, 0, 0, 0, 0, 204}, 204);
  if (d.last.status) return provisional;
  switch (d.Be16(6)) {
    case 0x08:
      return 2;
    case 0x09:
      return 5;
    case 0x0A:
      return 11;
    case 0x10:
      return 15;
    case 0x11:
      return 17;
    case 0x12:
      return 16;
    case 0x13:
    case 0x14:
      return 18;
    case 0x1A:
      return 19;
    case 0x1B:
      return 20;
    case 0x2B:
      return 21;
    default:
      return provisional;
  }
}

// The disc kind the DVD structure, ATIP and current profile answers lead to.
int DiscKindFromAnswers(TestDrive& d) {
  // No medium ends it before any other query.
  if (d.TestUnitReady() == S(2, 0x3A, 0x01)) return 0;
  // Issued before the disc queries so its answers do not overwrite theirs in d.data; its result
  // matters only at the ATIP fallback below.
  const int drive = DriveKindFromAnswers(d);
  d.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 16}, 16);
  // Byte 9 equal to 3 is taken as a DVD answer; an unlisted book type leaves provisional at 1, and
  // the current profile can still override it.
  if (d.last.status == 0 && d.Byte(9) == 3) {
    int provisional = 1;
    switch (d.Byte(4) >> 4) {
      case 0:
        provisional = 15;
        break;
      case 1:
        provisional = 16;
        break;
      case 2:
        provisional = 17;
        break;
      case 3:
        provisional = 18;
        break;
      case 9:
        provisional = 19;
        break;
      case 10:
        provisional = 20;
        break;
      case 14:
        provisional = 21;
        break;
    }
    return KindOfProfile(d, provisional);
  }
  d.In({0x43, 0, 0x04, 0, 0, 0, 0, 0, 24}, 24);
  // A pressed CD answers with length 2, so only a longer answer counts as ATIP. Byte 6 = 0x48
  // gives s = 1 with bit 0x40 set, hence 12; without bit 0x40, s = 0 gives 3.
  if (d.last.status == 0 && d.Byte(1) > 4) {
    const int s = (d.Byte(6) >> 3) & 7;
    if (d.Byte(6) & 0x40) return s <= 3 ? 11 + s : 1;
    return 3 + s;
  }
  // A drive of kind 1 without ATIP yields 2 without asking for a profile.
  if (drive == 1) return 2;
  return KindOfProfile(d, 1);
}

TEST(DiscProfiles, EachAnswersAsTheDiscItIs) {
  struct Case {
    const char* name;
    uint16_t profile;    // GET CONFIGURATION current profile
    uint8_t discStatus;  // READ DISC INFORMATION byte 2 bits 1-0
    uint8_t sessions;    // byte 4
    uint32_t lastLba;    // READ CAPACITY
    int bookType;        // READ DVD STRUCTURE byte 4 >> 4; -1 for CDs, -2 when unreadable
    uint8_t layers;
    uint32_t atipLeadIn;  // minute x 10000 + second x 100 + frame; 0 without ATIP
    int discKind;         // what the identification makes of it
  } cases[] = {
      {"cd-rom", 0x08, 2, 1, 299999, -1, 1, 0, 2},
      {"cd-r", 0x09, 2, 1, 329999, -1, 1, 972401, 3},
      {"cd-r-blank", 0x09, 0, 1, 0, -1, 1, 973100, 3},
      {"cd-rw", 0x0A, 2, 1, 249999, -1, 1, 973424, 12},
      {"cd-multisession", 0x09, 2, 2, 49499, -1, 1, 972666, 3},
      {"dvd-rom", 0x10, 2, 1, 2099999, 0, 1, 0, 15},
      {"dvd-r", 0x11, 2, 1, 1855999, 2, 1, 0, 17},
      {"dvd-r-blank", 0x11, 0, 1, 0, 2, 1, 0, 17},
      {"dvd-rw", 0x13, 2, 1, 2297887, 3, 1, 0, 18},
      {"dvd+r", 0x1B, 2, 1, 1999999, 10, 1, 0, 20},
      {"dvd+r-blank", 0x1B, 0, 1, 0, 10, 1, 0, 20},
      {"dvd+r-dl", 0x2B, 2, 1, 3999999, 14, 2, 0, 21},
      {"dvd+rw", 0x1A, 2, 1, 2295103, 9, 1, 0, 19},
      {"dvd+rw-blank", 0x1A, 0, 1, 0, -2, 1, 0, 19},
      {"dvd-ram", 0x12, 3, 1, 2236703, 1, 1, 0, 16},
  };
  // Each case gets a fresh drive, so no state carries between discs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDrive d(c.name);
    EXPECT_EQ(d.TestUnitReady(), kGood);
    d.In({0x46, 0, 0, 0, 0, 0, 0, 0, 8}, 8);
    EXPECT_EQ(d.Be16(6), c.profile);
    d.In({0x51, 0, 0, 0, 0, 0, 0, 0, 34}, 34);
    EXPECT_EQ(d.Be16(0), 32);
    EXPECT_EQ(d.Byte(2) & 3, c.discStatus);
    EXPECT_EQ(d.Byte(4), c.sessions);
    d.In({0x25}, 8);
    EXPECT_EQ(d.Be32(0), c.lastLba);
    EXPECT_EQ(d.Be32(4), 2048u);
    // Allocation 0x0804 is the 2052 bytes checked below.
    d.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x04}, 2052);
    if (c.bookType >= 0) {
      ASSERT_EQ(d.last.transferred, 2052u);
      EXPECT_EQ(d.Byte(4) >> 4, c.bookType);
      EXPECT_EQ(((d.Byte(6) >> 5) & 3) + 1, c.layers);
      EXPECT_EQ(d.Byte(9), 3);  // the data area starts at sector 03xxxxh
    } else {
      EXPECT_EQ(d.last.status, 2);
    }
    // Format 4 with the MSF bit; the lead-in 97:24:01 combines to 972401.
    d.In({0x43, 0x02, 0x04, 0, 0, 0, 0, 0x01, 0x00}, 256);
    if (c.atipLeadIn) {
      EXPECT_EQ(d.Be16(0), 26);
      EXPECT_EQ(d.Byte(8) * 10000u + d.Byte(9) * 100u + d.Byte(10), c.atipLeadIn);
    } else if (c.bookType == -1) {
      EXPECT_EQ(d.Be16(0), 2);  // a pressed CD: no descriptor
    }
    // Runs on the same drive after the queries above, so the identification sees the same disc
    // state.
    EXPECT_EQ(DiscKindFromAnswers(d), c.discKind);
  }
  TestDrive empty("empty");
  EXPECT_EQ(DiscKindFromAnswers(empty), 0);
}

TEST(DiscProfiles, MediaIdsAndLayoutsReadAsDescribed) {
  TestDrive plus("dvd+r");
  plus.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 36}, 36);
  EXPECT_EQ(plus.Text(23, 8), "MCC");
  EXPECT_EQ(plus.Text(31, 4), "004");
  TestDrive minus("dvd-r");
  minus.In({0xAD, 0, 0, 0, 0, 0, 0, 0x0E, 0, 48}, 48);
  EXPECT_EQ(minus.Text(21, 6) + minus.Text(29, 6), "MCC 03RG20");
  TestDrive dl("dvd+r-dl");
  dl.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00}, 256);
  EXPECT_EQ(dl.Text(23, 8), "MKM");
  EXPECT_EQ(dl.Text(31, 4), "003");
  EXPECT_EQ(dl.Be32(16) - dl.Be32(8) + 1, 2086912u);  // layer 0 sectors
  EXPECT_EQ(dl.Byte(6) & 0x10, 0x10);                 // opposite track path
  TestDrive rom("dvd-rom");
  rom.In({0xAD, 0, 0, 0, 0, 0, 0, 0x01, 0, 8}, 8);
  EXPECT_EQ(rom.Byte(4), 1);     // CSS
  EXPECT_EQ(rom.Byte(5), 0xFD);  // region 2 only
  // The multisession CD: session 1's lead-out at 20000 (B0 of session 1 minus 11250), the
  // second session's first track at 31500.
  TestDrive ms("cd-multisession");
  // Full TOC in MSF form; descriptors are 11 bytes from byte 4, and the length field counts two
  // header bytes.
  ms.In({0x43, 0x02, 0x02, 0, 0, 0, 0, 0x7F, 0xFF}, 0x7FFF);
  const size_t count = (ms.Be16(0) - 2u) / 11;
  int64_t b0 = -1, track2 = -1;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 4 + 11 * i;
    const auto lba = [&](size_t f) {
      // MSF to LBA less the 150-frame offset: 07:02:00 gives 31500 + 150 + 0 - 150 = 31500.
      return ms.Byte(f) * 4500 + ms.Byte(f + 1) * 75 + ms.Byte(f + 2) - 150;
    };
    // Both start at -1, so a missing B0 or track 2 entry fails the checks below.
    if (ms.Byte(at) == 1 && ms.Byte(at + 3) == 0xB0) b0 = lba(at + 4);
    if (ms.Byte(at) == 2 && ms.Byte(at + 3) == 2) track2 = lba(at + 8);
  }
  EXPECT_EQ(b0 - 11250, 20000);
  EXPECT_EQ(track2, 31500);
}

TEST(DriveModels, EachAnswersAsTheDriveKindItIs) {
  struct Case {
    const char* model;
    int driveKind;
  } cases[] = {{"writer", 11}, {"dvd-rom", 2}, {"combo", 4},
               {"cd-rw", 3},   {"cd-rom", 1},  {"foreign", 11}};
  for (const Case& c : cases) {
    // Each drive model is paired with a cd-r disc.
    TestDrive d(std::string(c.model) + ":cd-r");
    EXPECT_EQ(DriveKindFromAnswers(d), c.driveKind) << c.model;
  }
  // Ties the case table to the built-in model list, so a model added without a case fails here.
  EXPECT_EQ(BuiltinDriveModels().size(), std::size(cases));
  EXPECT_EQ(BuiltinDiscProfiles().size(), 16u);
}

}  // namespace
}  // namespace dorvex::vdrive::test
