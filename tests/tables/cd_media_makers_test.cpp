/*
 * Checks the lookup that names a CD-R maker from its ATIP time. Rows are kept in start order, and
 * each row owns every time from its own start up to the next row's start. kCdMediaMakersEnd closes
 * the last row. Times below the first start, or at or past that end, give "Unknown Manufacturer".
 */
#include "drive/tables/cd_media_makers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace dorvex {
namespace {

struct AtipCase {
  uint32_t time;
  std::string_view maker;
};

TEST(AtipManufacturer, NamesTheRowWhoseRangeHoldsTheTime) {
  const AtipCase cases[] = {
      {972400, "Taiyo Yuden Company Limited"},
      {972439, "Ramedia"},
      {972438, "Unitech Japan Inc."},  // one below a row's start still belongs to the row before
      {964310, "CMC Magnetics Corporation"},  // first start
      {964319, "CMC Magnetics Corporation"},
      {972500, "TDK Corporation"},
      {972501, "MPO"},  // one-frame wide row
      {972502, "MPO"},
      {972666, "CMC Magnetics Corporation"},
      {975150, "Hile Optical Disc Technology Corp."},  // last start
      {995973, "Hile Optical Disc Technology Corp."},  // last time before the closing start
  };
  for (const AtipCase& c : cases) {
    EXPECT_EQ(AtipManufacturer(c.time), c.maker) << c.time;
  }
}

TEST(AtipManufacturer, TimesOutsideTheTableAreUnknown) {
  const uint32_t outside[] = {
      0, 964309, 995974, 995975, 2575755 /* no ATIP: FF:FF:FF */, 0x7FFFFFFF, 0xFFFFFFFF};
  for (const uint32_t time : outside) {
    EXPECT_EQ(AtipManufacturer(time), "Unknown Manufacturer") << time;
  }
}

TEST(AtipManufacturer, EveryRowOwnsItsWholeRange) {
  const auto rows = CdMediaMakers();
  // The row count is fixed, so a row added or dropped shows up here as well as in its ranges.
  ASSERT_EQ(rows.size(), 128u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The last row's range ends at kCdMediaMakersEnd rather than at another row's start.
    const uint32_t next = i + 1 < rows.size() ? rows[i + 1].start : kCdMediaMakersEnd;
    EXPECT_EQ(AtipManufacturer(rows[i].start), rows[i].name) << rows[i].start;
    // Checking both ends of each range catches an off-by-one at either edge: next - 1 must still
    // name row i.
    EXPECT_EQ(AtipManufacturer(next - 1), rows[i].name) << next - 1;
  }
}

}  // namespace
}  // namespace dorvex
