#include <gtest/gtest.h>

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
  const Case cases[] = {
      {0, false, 3}, {1, false, 4}, {5, false, 8}, {7, false, 10}, {0, true, 11}, {1, true, 12},
      {2, true, 13}, {3, true, 14}, {4, true, 1},  {7, true, 1},   {8, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindFromAtip(c.subType, c.rewritable), c.kind)
        << int(c.subType) << (c.rewritable ? " RW" : " R");
  }
}

TEST(DiscKinds, FromProfileAndBookType) {
  const std::pair<uint16_t, uint8_t> profiles[] = {
      {0x08, 2},  {0x09, 5},  {0x0A, 11}, {0x10, 15}, {0x11, 17}, {0x12, 16}, {0x13, 18},
      {0x14, 18}, {0x1A, 19}, {0x1B, 20}, {0x2B, 21}, {0x15, 77}, {0x00, 77},
  };
  for (auto [profile, kind] : profiles) EXPECT_EQ(KindFromProfile(profile, 77), kind) << profile;

  const std::pair<uint8_t, uint8_t> books[] = {{0, 15},  {1, 16},  {2, 17}, {3, 18}, {9, 19},
                                               {10, 20}, {14, 21}, {4, 1},  {15, 1}};
  for (auto [book, kind] : books) EXPECT_EQ(KindFromBookType(book), kind) << int(book);
}

TEST(DiscKinds, NamesArePaddedRows) {
  EXPECT_EQ(DiscKindName(0), "NO MEDIA             ");
  EXPECT_EQ(DiscKindName(5), "CDR (A-)             ");
  EXPECT_EQ(DiscKindName(14), "ULTRA SPEED CD-RW 32X");
  EXPECT_EQ(DiscKindName(21), "DVD+R DL             ");
  for (uint8_t kind = 0; kind < disc::kCount; ++kind) EXPECT_EQ(DiscKindName(kind).size(), 21u);
  EXPECT_EQ(DiscKindName(200), DiscKindName(1));
  EXPECT_EQ(DriveKindName(11), "DVD DUAL ");
  EXPECT_TRUE(IsCdKind(14));
  EXPECT_TRUE(IsDvdKind(15));
}

}  // namespace
}  // namespace dorvex
