/*
 * Checks the tables that turn drive answers into disc and drive kinds: ATIP subtypes, profile
 * numbers and DVD book types each map to a disc kind. Every kind has a fixed code and a
 * fixed-width name, and codes read back through DiscKindFromCode and DriveKindFromCode. Codes
 * outside the table fall back to the unknown kind. The category predicates are checked against
 * code ranges, so the order of the codes is part of what these tests hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "drive/identify/disc_kind.h"
#include "drive/identify/drive_kind.h"

namespace dorvex {
namespace {

TEST(DiscKinds, FromAtipSubType) {
  struct Case {
    uint8_t subType;
    bool rewritable;
    uint8_t kind;
  };
  // In the cases listed, a recordable subtype s gives code s + 3 (0 gives 3, 7 gives 10), and a
  // rewritable one gives s + 11 up to subtype 3. Rewritable 4 and 7 and recordable 8 give 1,
  // kUnknown.
  const Case cases[] = {
      {0, false, 3}, {1, false, 4}, {5, false, 8}, {7, false, 10}, {0, true, 11}, {1, true, 12},
      {2, true, 13}, {3, true, 14}, {4, true, 1},  {7, true, 1},   {8, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Code(KindFromAtip(c.subType, c.rewritable)), c.kind)
        << int(c.subType) << (c.rewritable ? " RW" : " R");
  }
}

TEST(DiscKinds, FromProfileAndBookType) {
  const std::pair<uint16_t, uint8_t> profiles[] = {
      {0x08, 2},  {0x09, 5},  {0x0A, 11}, {0x10, 15}, {0x11, 17}, {0x12, 16}, {0x13, 18},
      {0x14, 18}, {0x1A, 19}, {0x1B, 20}, {0x2B, 21}, {0x15, 12}, {0x00, 12},
  };
  for (auto [profile, kind] : profiles) {
    // Profiles the table does not know, 15h and 0 here, return the fallback passed in,
    // kHighSpeedCdRw (12). Profiles 13h and 14h both give DVD-RW, 18.
    EXPECT_EQ(Code(KindFromProfile(profile, DiscKind::kHighSpeedCdRw)), kind) << profile;
  }

  // Book types take no fallback: 4 and 15 give kUnknown, code 1.
  const std::pair<uint8_t, uint8_t> books[] = {{0, 15},  {1, 16},  {2, 17}, {3, 18}, {9, 19},
                                               {10, 20}, {14, 21}, {4, 1},  {15, 1}};
  for (auto [book, kind] : books) EXPECT_EQ(Code(KindFromBookType(book)), kind) << int(book);
}

TEST(DiscKinds, NamesArePaddedRows) {
  EXPECT_EQ(DiscKindName(DiscKind::kNoMedia), "NO MEDIA             ");
  EXPECT_EQ(DiscKindName(DiscKind::kCdrAMinus), "CDR (A-)             ");
  EXPECT_EQ(DiscKindName(DiscKind::kUltraSpeedCdRw32), "ULTRA SPEED CD-RW 32X");
  EXPECT_EQ(DiscKindName(DiscKind::kDvdPlusRDl), "DVD+R DL             ");
  // Every disc kind name is 21 characters, so rows line up. Code 200 falls back to the unknown
  // name, for drive kinds as well.
  for (uint8_t code = 0; code < kDiscKindCount; ++code) {
    EXPECT_EQ(DiscKindName(DiscKindFromCode(code)).size(), 21u);
  }
  EXPECT_EQ(DiscKindName(DiscKindFromCode(200)), DiscKindName(DiscKind::kUnknown));
  EXPECT_EQ(DriveKindName(DriveKind::kDvdDual), "DVD DUAL ");
  EXPECT_EQ(DriveKindName(DriveKindFromCode(200)), "UNKNOWN  ");
}

// The codes are what files, settings and JSON carry: each named kind keeps its number and
// row, and a code reads back as the kind it was written from.
TEST(DiscKinds, CodesAndRowsStayAsWritten) {
  const std::tuple<DiscKind, uint8_t, const char*> discs[] = {
      {DiscKind::kNoMedia, 0, "NO MEDIA"},
      {DiscKind::kUnknown, 1, "UNKNOWN"},
      {DiscKind::kCdRom, 2, "CD-ROM"},
      {DiscKind::kCdr, 3, "CDR"},
      {DiscKind::kCdr1, 4, "CDR"},
      {DiscKind::kCdrAMinus, 5, "CDR (A-)"},
      {DiscKind::kCdrAPlus, 6, "CDR (A+)"},
      {DiscKind::kCdrBMinus, 7, "CDR (B-)"},
      {DiscKind::kCdrBPlus, 8, "CDR (B+)"},
      {DiscKind::kCdrCMinus, 9, "CDR (C-)"},
      {DiscKind::kCdrCPlus, 10, "CDR (C+)"},
      {DiscKind::kNormalCdRw, 11, "NORMAL CD-RW"},
      {DiscKind::kHighSpeedCdRw, 12, "HIGH SPEED CD-RW"},
      {DiscKind::kUltraSpeedCdRw24, 13, "ULTRA SPEED CD-RW 24X"},
      {DiscKind::kUltraSpeedCdRw32, 14, "ULTRA SPEED CD-RW 32X"},
      {DiscKind::kDvdRom, 15, "DVD-ROM"},
      {DiscKind::kDvdRam, 16, "DVD-RAM"},
      {DiscKind::kDvdMinusR, 17, "DVD-R"},
      {DiscKind::kDvdMinusRw, 18, "DVD-RW"},
      {DiscKind::kDvdPlusRw, 19, "DVD+RW"},
      {DiscKind::kDvdPlusR, 20, "DVD+R"},
      {DiscKind::kDvdPlusRDl, 21, "DVD+R DL"},
  };
  for (auto [kind, code, name] : discs) {
    EXPECT_EQ(Code(kind), code) << name;
    EXPECT_EQ(DiscKindFromCode(code), kind) << name;
    // Names are compared by prefix because of the padding to 21 characters.
    EXPECT_EQ(DiscKindName(kind).substr(0, std::string(name).size()), name);
    // These ranges make no media and unknown (codes 0 and 1) count as CD kinds. DVD plus kinds are
    // codes 19 to 21, and CD-RW kinds are 11 to 14.
    EXPECT_EQ(IsCdKind(kind), code <= 14) << name;
    EXPECT_EQ(IsDvdKind(kind), code >= 15) << name;
    EXPECT_EQ(IsDvdPlusKind(kind), code >= 19) << name;
    EXPECT_EQ(IsCdRwKind(kind), code >= 11 && code <= 14) << name;
  }

  const std::tuple<DriveKind, uint8_t, const char*> drives[] = {
      {DriveKind::kUnknown, 0, "UNKNOWN  "},    {DriveKind::kCdRom, 1, "CD-ROM   "},
      {DriveKind::kDvdRom, 2, "DVD-ROM  "},     {DriveKind::kCdRw, 3, "CD-RW    "},
      {DriveKind::kCombo, 4, "COMBO    "},      {DriveKind::kDvdMinusR, 5, "DVD-R    "},
      {DriveKind::kDvdPlusR, 6, "DVD+R    "},   {DriveKind::kDvdPlusRw, 7, "DVD+RW   "},
      {DriveKind::kDvdMinusRw, 8, "DVD-RW   "}, {DriveKind::kDvdPlus, 9, "DVD+R/+RW"},
      {DriveKind::kDvdMinus, 10, "DVD-R/-RW"},  {DriveKind::kDvdDual, 11, "DVD DUAL "},
  };
  for (auto [kind, code, name] : drives) {
    EXPECT_EQ(Code(kind), code) << name;
    EXPECT_EQ(DriveKindFromCode(code), kind) << name;
    EXPECT_EQ(DriveKindName(kind), name);
    // Unknown, code 0, counts as a read-only drive, and codes 5 and up are DVD writers.
    EXPECT_EQ(IsReadOnlyDrive(kind), code <= 2) << name;
    EXPECT_EQ(IsDvdWriter(kind), code >= 5) << name;
  }
}

}  // namespace
}  // namespace dorvex
