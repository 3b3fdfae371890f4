/*
 * Maps the media identifier read from a DVD±R/RW disc to a maker name through one fixed table. The
 * table is checked at compile time, and every lookup is a linear scan in table order.
 * FindDvdMediaMaker gives the exact match or nothing. DvdMediaManufacturer builds on it and always
 * returns a printable name, falling back to the identifier itself.
 */
#include "drive/tables/dvd_media_makers.h"

#include <cstddef>
#include <iterator>

namespace dorvex {
namespace {

constexpr DvdMediaMakerRow kDvdMakerRows[] = {
    {"AML", "", "AML Technology"},
    {"AUVI", "", "Auvistar Industry Co., Ltd."},
    {"BEALL", "", "BeAll"},
    {"CMC", "", "CMC Magnetics Corporation"},
    {"DAXON", "", "Daxon Inc."},
    {"EDM", "", "E-Top Navigator Technology Inc."},
    {"FORNEX", "", "Fornet International Pte. Ltd."},
    {"FUJI", "", "FUJI Photo Film Co., Ltd."},
    {"DVSN", "", "Digital Storage Technology Co., Ltd."},
    {"GSC", "", "Gigastorage Corporation"},
    {"IFILM", "", "IFILM"},
    {"INFODI", "", "Infodisc Technology Co., Ltd."},
    {"LD", "", "Lead Data Inc."},
    {"LG", "", "LG"},
    {"LEAD", "", "Lead Data Inc."},
    {"LONG", "", "Longten Tech. Co., Ltd."},
    {"MAM", "", "MAM-E Inc."},
    {"MAX", "", "Maxell"},
    {"MBI", "", "Moser Baer India Limited"},
    {"MCI", "", "Nashua"},
    {"MCC", "", "Mitsubishi Chemical Corporation"},
    {"ME153", "", "MJC"},
    {"MEI", "", "Panasonic"},
    {"MKM", "", "Mitsubishi Chemical Corporation"},
    {"MPO", "", "MPO"},
    {"MXL", "", "Maxell"},
    {"NANYA", "", "Nan Ya Plastics Corporation"},
    {"ONID", "", "UL Tran Technology and Service Co."},
    {"OPTO", "", "Opto Disc"},
    {"PHILIP", "", "Philips Electronics"},
    {"PLASMON", "", "Plasmon Data Limited"},
    {"POS", "", "Postech Corporation"},
    {"PRINCO", "", "Princo Corporation"},
    {"PRODI", "", "Prodisc Technology Inc."},
    {"PVC", "", "Pioneer Video Corporation"},
    {"RICOH", "", "Ricoh Company Limited"},
    {"RITEK", "", "RiTEK Corporation"},
    {"SENTIN", "", "Sentinel Technologies"},
    {"SKC", "", "SKC Co., Ltd."},
    {"SKYMED", "", "Sky Media Manufacturing SA"},
    {"SONY", "", "Sony Corporation"},
    {"TDK", "", "TDK Corporation"},
    {"TAROKO", "", "Taroko International Co., Ltd."},
    {"TAIYO", "", "Taiyo Yuden Company Limited"},
    {"TTG", "", "TDK Corporation"},
    {"TY", "", "Taiyo Yuden Company Limited"},
    {"VDSP", "", "Interaxia AG"},
    {"YUDEN", "", "Taiyo Yuden Company Limited"},
};

// Runs only in constant evaluation. It makes the header's field limits hold for every row, and it
// ensures no row has an empty id, so an empty identifier can never match.
constexpr bool DvdMakerRowsAreSound() {
  for (const DvdMediaMakerRow& row : kDvdMakerRows) {
    if (row.id.empty() || row.id.size() > 8 || row.type.size() > 3 || row.name.empty() ||
        row.name.size() > 47) {
      return false;
    }
  }
  return true;
}
// The row count is pinned. Adding or removing a row means updating this number, or the build
// fails.
static_assert(std::size(kDvdMakerRows) == 48);
static_assert(DvdMakerRowsAreSound());

// When there is no NUL, find returns npos and substr keeps the whole text. For example,
// "RITEK\0\0\0" becomes "RITEK", and "" stays "".
std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace

std::span<const DvdMediaMakerRow> DvdMediaMakers() {
  return kDvdMakerRows;
}

std::optional<std::string_view> FindDvdMediaMaker(std::string_view id) {
  // Disc identifiers come padded with NULs, so they are cut before comparing. An empty id then
  // matches no row, because the compile-time check forbids empty ids.
  id = UpToNul(id);
  for (const DvdMediaMakerRow& row : kDvdMakerRows) {
    // The first equal row wins. Several ids may share one name, but each id is looked up only as
    // written, with case counted.
    if (row.id == id) return row.name;
  }
  return std::nullopt;
}

std::string DvdMediaManufacturer(std::string_view id) {
  if (const auto name = FindDvdMediaMaker(id)) return std::string(*name);
  // Only ASCII a-z are raised. Other bytes are kept as they are, so "ab-1\0" gives "AB-1", and an
  // empty id gives an empty name.
  std::string text(UpToNul(id));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace dorvex
