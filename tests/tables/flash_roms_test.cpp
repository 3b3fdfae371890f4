/*
 * Checks the lookup that names a flash chip from its manufacturer and device id bytes.
 * FindFlashRom answers with the name of the first row whose two ids both match, and with an empty
 * text when none does. A pair listed twice is answered by its earlier row. The table test allows
 * exactly one such shadowed row.
 */
#include "drive/tables/flash_roms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace dorvex {
namespace {

struct FlashCase {
  uint8_t manufacturer;
  uint8_t device;
  std::string_view name;
};

TEST(FindFlashRom, NamesTheFirstRowWithBothIds) {
  const FlashCase cases[] = {
      {0xBF, 0xD7, "SST(SST39LV/VF040)(+3.3V)"},
      {0x00, 0x01, "SST(SST25VF040)(Serial)"},  // first row
      {0xFF, 0xFF, "Unknown Flash Memory"},     // last row: ids that read as all ones
      {0x7F, 0xAF, "IMT(IM29F004T)(+5.0V)"},    // listed twice: the first row wins
      {0x40, 0x02, "MOSEL(V29C51002T)/SYNCMOS(F29C51002T)"},
      {0xDA, 0xC8, "WINBOND(W29C512A/W29EE512)"},
  };
  for (const FlashCase& c : cases) {
    EXPECT_EQ(FindFlashRom(c.manufacturer, c.device), c.name)
        << int{c.manufacturer} << "/" << int{c.device};
  }
}

TEST(FindFlashRom, UnlistedPairsGiveAnEmptyText) {
  // A known pair is tried swapped, and each known id is tried alone. A match therefore needs both
  // bytes in their own places; 0xFF/0x00 shares only its manufacturer with the all-ones row.
  const FlashCase cases[] = {
      {0x12, 0x34, ""}, {0xD7, 0xBF, ""},  // ids swapped
      {0xBF, 0x00, ""},                    // known manufacturer, unknown device
      {0x00, 0xD7, ""},                    // known device, unknown manufacturer
      {0xFF, 0x00, ""}, {0x00, 0x00, ""},
  };
  for (const FlashCase& c : cases) {
    EXPECT_TRUE(FindFlashRom(c.manufacturer, c.device).empty())
        << int{c.manufacturer} << "/" << int{c.device};
  }
}

TEST(FlashRoms, EveryRowIsFoundUnlessAnEarlierRowHasItsIds) {
  const auto rows = FlashRoms();
  ASSERT_EQ(rows.size(), 87u);
  // Counts rows whose own ids return a different name. Only the 0x7F/0xAF row may be hidden, by an
  // earlier row with the same ids.
  int shadowed = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string_view found = FindFlashRom(rows[i].manufacturer, rows[i].device);
    if (found != rows[i].name) {
      ++shadowed;
      EXPECT_EQ(rows[i].manufacturer, 0x7F) << i;
      EXPECT_EQ(rows[i].device, 0xAF) << i;
    }
  }
  EXPECT_EQ(shadowed, 1);
}

}  // namespace
}  // namespace dorvex
