#include "drive/tables/dvd_media_makers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dorvex {
namespace {

using namespace std::string_view_literals;

struct IdCase {
  std::string_view id;
  std::string_view shown;
};

TEST(DvdMediaManufacturer, NamesTheMakerOrShowsTheIdentifierInUpperCase) {
  const IdCase cases[] = {
      {"MCC", "Mitsubishi Chemical Corporation"},
      {"MKM", "Mitsubishi Chemical Corporation"},
      {"AML", "AML Technology"},                 // first row
      {"YUDEN", "Taiyo Yuden Company Limited"},  // last row
      {"PLASMON", "Plasmon Data Limited"},       // longest identifier
      {"LD", "Lead Data Inc."},
      {"LEAD", "Lead Data Inc."},
      {"MCC\0\0\0\0\0"sv, "Mitsubishi Chemical Corporation"},  // terminated as read
      {"RICOHJPN", "RICOHJPN"},  // eight characters: no row is that long
      {"mcc", "MCC"},            // case counts in the match
      {"MC", "MC"},              // a prefix of a row is no match
      {"MCCX", "MCCX"},          // nor is a row that is a prefix
      {"MCC ", "MCC "},          // nor a padded one
      {"cmc mag", "CMC MAG"},
      {"", ""},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(DvdMediaManufacturer(c.id), c.shown) << c.id;
  }
}

TEST(FindDvdMediaMaker, FindsOnlyExactIdentifiers) {
  EXPECT_EQ(FindDvdMediaMaker("TTG"), "TDK Corporation");
  EXPECT_EQ(FindDvdMediaMaker("ME153"), "MJC");
  EXPECT_FALSE(FindDvdMediaMaker("ttg").has_value());
  EXPECT_FALSE(FindDvdMediaMaker("TT").has_value());
  EXPECT_FALSE(FindDvdMediaMaker("").has_value());
}

TEST(DvdMediaMakers, EveryRowIsFoundByItsIdentifier) {
  const auto rows = DvdMediaMakers();
  ASSERT_EQ(rows.size(), 48u);
  for (const DvdMediaMakerRow& row : rows) {
    EXPECT_TRUE(row.type.empty()) << row.id;
    EXPECT_EQ(FindDvdMediaMaker(row.id), row.name) << row.id;
  }
}

}  // namespace
}  // namespace dorvex
