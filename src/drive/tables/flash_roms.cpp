/*
 * Maps the manufacturer and device id pair that a drive reports for its flash ROM to a chip name,
 * using one fixed table. The table's size and name lengths are checked at compile time.
 * FindFlashRom scans the table in order and returns an empty text when no row matches, so callers
 * can test emptiness to tell a miss.
 */
#include "drive/tables/flash_roms.h"

#include <cstddef>
#include <iterator>

namespace dorvex {
namespace {

// Row order matters. Lookups stop at the first row holding both ids, so an earlier row shadows any
// later one with the same pair. The FF FF row is an ordinary entry and matches only ids that are
// both 0xFF.
constexpr FlashRomRow kFlashRomRows[] = {
    {0x00, 0x01, "SST(SST25VF040)(Serial)"},
    {0x00, 0x02, "ST (M25P40V6)(Serial)"},
    {0xBF, 0xD8, "SST(SST39LF/VF080)(+3.3V)"},
    {0xC2, 0x38, "MXIC(MX29LV081)(+3.3V)"},
    {0xC2, 0x3E, "MXIC(MX29LV008T)(+3.3V)"},
    {0xC2, 0x37, "MXIC(MX29LV008B)(+3.3V)"},
    {0x01, 0x3E, "AMD(AM29LV008BT)(+3.3V)"},
    {0x01, 0x37, "AMD(AM29LV008BB)(+3.3V)"},
    {0x04, 0x5B, "FUJI(MBM29LV800BA)(+3.3V)"},
    {0xAD, 0xA4, "HYNIX(HY29F040)(+5.0V)"},
    {0x37, 0x34, "AMIC(A29L004T)(+3.3V)"},
    {0x37, 0xB5, "AMIC(A29L004U)(+3.3V)"},
    {0x37, 0x86, "AMIC(AM29040A)(+5.0V)"},
    {0x1F, 0x13, "ATMEL(AT49F040)(+5.0V)"},
    {0x1F, 0x12, "ATMEL(AT49BV/LV040T)(+3.3V)"},
    {0x1C, 0x04, "EON(EN29F040)(+5.0V)"},
    {0x7F, 0xAE, "IMT(IM29F004B)(+5.0V)"},
    {0x7F, 0xAF, "IMT(IM29F004T)(+5.0V)"},
    {0x8C, 0x4F, "EFST(F49L040A)(+3.0V)"},
    {0xC2, 0xB6, "MXIC(MX29LV004B)(+3.3V)"},
    {0xC2, 0xB5, "MXIC(MX29LV004T)(+3.3V)"},
    {0xC2, 0x4F, "MXIC(MX29LV040)(+3.3V)"},
    {0xC2, 0xA4, "MXIC(MX29F040)(+5.0V)"},
    {0xC2, 0x46, "MXIC(MX29F004B)(+5.0V)"},
    {0xC2, 0xB9, "MXIC(MX29LV400T)(+3.3V)"},
    {0xC2, 0xBA, "MXIC(MX29LV400B)(+3.3V)"},
    {0xBF, 0xD7, "SST(SST39LV/VF040)(+3.3V)"},
    {0xBF, 0xB7, "SST(SST39SF040)(+5.0V)"},
    {0xBF, 0x87, "SST(SST39VF040)(+3.3V)"},
    {0x20, 0xEF, "ST(M29W400BB)(+3.3V)"},
    {0x9D, 0x3E, "PMC(PM39LV040)(+3.3V)"},
    {0xDA, 0x46, "WINBOND(W29C040)(+5.0V)"},
    {0x37, 0x8C, "AMIC(A29002L)"},
    {0x37, 0x0D, "AMIC(A29002U)"},
    {0x1F, 0x07, "ATMEL(AT49F002(N))"},
    {0x1F, 0x08, "ATMEL(AT49F002(N)T)"},
    {0x8C, 0x00, "EFST(F49B002UA)"},
    {0x1C, 0x92, "EON(EN29F002/EN29F002NT)"},
    {0x1C, 0x97, "EON(EN29F002/EN29F002NB)"},
    {0xAD, 0xB0, "HYUNDAI(HY29F002T)"},
    {0x7F, 0xA1, "IMT(IM29002T)"},
    {0x7F, 0xA2, "IMT(IM29002B)"},
    {0x7F, 0xAF, "MOSEL(V29C51002T)/SYNCMOS(F29C51002T)"},
    {0x40, 0x02, "MOSEL(V29C51002T)/SYNCMOS(F29C51002T)"},
    {0x40, 0xA2, "MOSEL(V29C51002B)/SYNCMOS(F29C51002B)"},
    {0xC2, 0xB0, "MXIC(MX29F002T)"},
    {0xC2, 0x34, "MXIC(MX29F002B)"},
    {0x9D, 0x1D, "PMC(PM29F002T)"},
    {0xBF, 0xB6, "SST(SST39SF020)"},
    {0xBF, 0xD6, "SST(SST39VF020)"},
    {0xDA, 0x0B, "WIBOND(W49F002U)"},
    {0xDA, 0x45, "WINBOND(W29C020CP)"},
    {0xDA, 0xB5, "WINBOND(W39L020)"},
    {0x01, 0x34, "AMD(AM29F002BB)"},
    {0x01, 0x6E, "AMD(AM29LV010)"},
    {0x01, 0x20, "AMD(AM29F010)/NEX(NX29F010)"},
    {0x01, 0xED, "AMD(AM29LV001BT)"},
    {0x01, 0x6D, "AMD(AM29LV001BB)"},
    {0x9D, 0x1C, "PMC(PM39LV010R)"},
    {0x37, 0xA1, "AMIC(A29001/290011)"},
    {0x37, 0x4C, "AMIC(A29001/290011U)"},
    {0x1F, 0xD5, "ATMEL(AT29C010A)"},
    {0x1F, 0x05, "ATMEL(AT49F001N)"},
    {0x1F, 0x04, "ATMEL(AT49F001NT)"},
    {0x40, 0x01, "MOSEL(V29C51001T)/SYNCMOS((F29C51001T)"},
    {0x40, 0xA1, "MOSEL(V29C51001B)/SYNCMOS((F29C51001B)"},
    {0xC2, 0x18, "MXIC(MX29F001T)"},
    {0xC2, 0x19, "MXIC(MX29F001B)"},
    {0xBF, 0x01, "SST(SST27SF010)"},
    {0xBF, 0x07, "SST(SST29EE010)"},
    {0xBF, 0xD5, "SST(SST39VF010)"},
    {0xBF, 0xB5, "SST(SST39SF010)"},
    {0x7F, 0xA0, "IMT(IM29001T)"},
    {0x7F, 0xA3, "IMT(IM29001B)"},
    {0xDA, 0xC1, "WINBOND(W29C011A)"},
    {0xDA, 0x06, "WINBOND(W29EE011P)"},
    {0xDA, 0xA1, "WINBOND(W39F010)"},
    {0x20, 0x20, "ST (M29F010B)"},
    {0x1F, 0x03, "ATMEL(AT49F512)"},
    {0x1F, 0x5D, "ATMEL(AT29C512)"},
    {0x1F, 0x3D, "ATMEL(AT29LV512)"},
    {0xC2, 0x17, "MXIC(MX29F512T)"},
    {0xBF, 0x5D, "SST(SST29EE512)"},
    {0xBF, 0xB4, "SST(SST39SF512)"},
    {0xBF, 0xD4, "SST(SST39VF512)"},
    {0xDA, 0xC8, "WINBOND(W29C512A/W29EE512)"},
    {0xFF, 0xFF, "Unknown Flash Memory"},
};

// Evaluated at compile time. Because no name is empty, FindFlashRom's empty result can only mean
// "not found". The 39-character cap holds for every row.
constexpr bool FlashRomRowsAreSound() {
  for (const FlashRomRow& row : kFlashRomRows) {
    if (row.name.empty() || row.name.size() > 39) return false;
  }
  return true;
}
// The count must be kept in step with the table, or the build fails.
static_assert(std::size(kFlashRomRows) == 87);
static_assert(FlashRomRowsAreSound());

}  // namespace

// The span covers the static table, so it stays valid for the whole program run.
std::span<const FlashRomRow> FlashRoms() {
  return kFlashRomRows;
}

// The search is linear, at most 87 comparisons. Both bytes must match; matching only the
// manufacturer finds nothing. For example, (0xFF, 0xFF) reaches the last row, while (0xFF, 0x00)
// returns empty.
std::string_view FindFlashRom(uint8_t manufacturer, uint8_t device) {
  for (const FlashRomRow& row : kFlashRomRows) {
    if (row.manufacturer == manufacturer && row.device == device) return row.name;
  }
  // A default string_view is empty with size 0, which no row's name can be.
  return {};
}

}  // namespace dorvex
