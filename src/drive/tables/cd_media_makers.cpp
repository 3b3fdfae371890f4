/*
 * Maps an ATIP lead-in time, given as a number, to the disc maker whose range holds it. The table
 * lists range starts in rising order. Each row's range runs up to the next row's start, and the
 * last row's range runs up to kCdMediaMakersEnd. RowsAreSound is checked at compile time, so an
 * out-of-order row or an overlong name stops the build. AtipManufacturer scans the rows in order,
 * and CdMediaMakers hands out the same rows unchanged.
 */
#include "drive/tables/cd_media_makers.h"

#include <cstddef>
#include <iterator>

namespace dorvex {
namespace {

// Each row holds only the first time of its range, so gaps between makers are not possible. A time
// of 972405 falls between 972400 and 972410 and gets the 972400 row's name. The same name can
// appear at several starts, and the names are shown exactly as written here.
constexpr CdMediaMakerRow kRows[] = {
    {964310, "CMC Magnetics Corporation"},
    {964320, "Prodisc Technology Inc."},
    {964330, "RiTEK Corporation"},
    {970000, "Moser Baer India Limited"},
    {970010, "TDK Corporation"},
    {970310, "Sony Corporation"},
    {971000, "RiTEK Corporation"},
    {971500, "TDK Corporation"},
    {971510, "RiTEK Corporation"},
    {971520, "Mitsubishi Chemical Corporation"},
    {971530, "Nan Ya Plastics Corporation"},
    {971600, "RiTEK,PNY,MB India,Gigastorage"},
    {971620, "SHENZHEN SG&SAST DIGITAL OPTICAL DISCS CO.,LTD."},
    {971630, "Grand Advance Technology Ltd."},
    {971700, "Moser Baer India Limited"},
    {971710, "Sky Media Manufacturing SA"},
    {971800, "RiTEK,PNY,MB India,Gigastorage"},
    {971810, "Wealth Fair Investment Limited"},
    {971860, "Taroko International Co., Ltd."},
    {972100, "Intersonic SA"},
    {972110, "CONDOR CD"},
    {972120, "E-Top Navigator Techonolgy Inc."},
    {972130, "Bestdisc Technology Corporation"},
    {972140, "Optical Disc Manufacturing Equipment"},
    {972150, "Sound Sound Multi-Media Development Limited"},
    {972200, "Woongjin Media corp."},
    {972210, "Seantram Technology Inc."},
    {972220, "Advanced Digital Media S.r.l."},
    {972230, "Eximpo"},
    {972240, "CIS Technology Inc."},
    {972250, "Hong Kong Digital Technology Co., Ltd."},
    {972260, "Daxon Inc."},
    {972300, "Matsushita Electric Industrial Co., Ltd."},
    {972310, "Doremi Media Co.,Ltd."},
    {972320, "Nacar Media srl"},
    {972330, "Audio Distributors Co., Ltd."},
    {972340, "Victor Company of Japan, Limited"},
    {972350, "OPTROM.INC."},
    {972360, "Customer Pressing Oosterhout"},
    {972400, "Taiyo Yuden Company Limited"},
    {972410, "SONY Corporation"},
    {972420, "Computer Support Italcard s.r.l."},
    {972430, "Unitech Japan Inc."},
    {972439, "Ramedia"},
    {972440, "kdg mediatech AG"},
    {972450, "Guann Yinn Co.,Ltd."},
    {972460, "Harmonic Hall Optical Disc Ltd."},
    {972500, "TDK Corporation"},
    {972501, "MPO"},
    {972520, "Hitachi Maxell, Ltd."},
    {972530, "Infodisc Technology Co., Ltd."},
    {972540, "Vivastar AG."},
    {972550, "AMS Technology Inc."},
    {972560, "Xcitek Inc."},
    {972600, "Fornet International Pte. Ltd."},
    {972610, "Postech Corporation"},
    {972620, "SKC Co., Ltd."},
    {972630, "Optical Disc Corporation"},
    {972640, "FUJI Photo Film Co., Ltd."},
    {972650, "Lead Data Inc."},
    {972660, "CMC Magnetics Corporation"},
    {972700, "Ricoh Company Limited"},
    {972701, "Digital Storage Technology Co., Ltd."},
    {972710, "Plasmon Data Systems Ltd."},
    {972720, "Princo Corporation"},
    {972730, "Pioneer Video Corporation"},
    {972740, "Eastman Kodak Company"},
    {972750, "Mitsui Chemicals, Inc."},
    {972760, "Ricoh Company Limited"},
    {972800, "Opti.Me.S. S.p.A."},
    {972810, "Gigastorage Corporation"},
    {972820, "Multi Media Masters & Machinary SA"},
    {972830, "Auvistar Industry Co.,Ltd."},
    {972840, "King Pro Mediatek Inc."},
    {972850, "DELPHI TECHNOLOGY INC."},
    {972860, "Friendly CD-Tek Co."},
    {972900, "Taeil Media Co.,Ltd."},
    {972910, "Vanguard Disc Inc."},
    {972920, "Unidisc Technology Co., Ltd."},
    {972930, "Hile Optical Disc Technology Corp."},
    {972940, "Viva Magnetics Limited"},
    {972950, "General Magnetics Ld"},
    {973010, "CDA Datentrager Albrechts GmbH"},
    {973100, "RiTEK Corporation"},
    {973130, "Grand Advance Technology Ltd."},
    {973200, "TDK Corporation"},
    {973210, "Prodisc Technology Inc."},
    {973420, "Mitsubishi Chemicals Corporation"},
    {974220, "Advanced Digital Media S.r.l."},
    {974500, "Fornet International Pte. Ltd."},
    {974510, "Unitech Japan Inc."},
    {974520, "Daxon Technology, Inc."},
    {974540, "CIS Technology Inc."},
    {974550, "Guann Yinn Co.,Ltd."},
    {974560, "Xcitek Inc."},
    {974600, "Taiyo Yuden Company Limited"},
    {974610, "Hong Kong Digital Technology Co., Ltd."},
    {974620, "Multi Media Masters & Machinary SA"},
    {974630, "Computer Support Italcard s.r.l."},
    {974640, "FUJI Photo Film Co., Ltd."},
    {974650, "Auvistar Industry Co.,Ltd."},
    {974660, "CMC Magnetics Corporation"},
    {974710, "Hitachi Maxell, Ltd."},
    {974720, "Princo Corporation"},
    {974740, "Postech Corporation"},
    {974750, "RiTEK Corporation"},
    {974760, "Prodisc Technology Inc."},
    {974800, "Ricoh Company Limited"},
    {974810, "Eastman Kodak Company"},
    {974820, "Plasmon Data Systems Ltd."},
    {974830, "Pioneer Video Corporation"},
    {974840, "Digital Storage Technology Co., Ltd."},
    {974850, "Mitsubishi Chemicals Corporation"},
    {974860, "Lead Data Inc."},
    {974900, "TDK Corporation"},
    {974910, "Gigastorage Corporation"},
    {974920, "King Pro Mediatek Inc."},
    {974930, "Opti.Me.S. S.p.A."},
    {974940, "Victor Company of Japan, Limited"},
    {974950, "Sky Media Manufacturing SA"},
    {974960, "Matsushita Electric Industrial Co., Ltd."},
    {975000, "CONDOR CD"},
    {975010, "Vanguard Disc Inc."},
    {975020, "Mitsubishi Chemicals Corporation"},
    {975030, "CDA Datentrager Albrechts GmbH"},
    {975110, "Grand Advance Technology Ltd."},
    {975120, "Infodisc Technology Co., Ltd."},
    {975150, "Hile Optical Disc Technology Corp."},
};

// Lookups rely on rising starts that stay below the closing one, and names fit their
// 48-byte field.
constexpr bool RowsAreSound() {
  // Walks every row with the same next-start rule the lookup uses, so what passes here is exactly
  // the ranges AtipManufacturer sees.
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const uint32_t next = i + 1 < std::size(kRows) ? kRows[i + 1].start : kCdMediaMakersEnd;
    // A start equal to the next one would make an empty range, and a later start out of order
    // would hide rows from the lookup. A name over 47 characters would leave no room for a
    // terminator in a 48-byte field.
    if (kRows[i].start >= next || kRows[i].name.empty() || kRows[i].name.size() > 47) {
      return false;
    }
  }
  return true;
}
// The row count is pinned, so any added or removed row makes the build fail until this count is
// updated as well.
static_assert(std::size(kRows) == 128);
// Evaluated by the compiler, so an unsound table never reaches a running program.
static_assert(RowsAreSound());

// Returned for times before the first start (964310) or at or after kCdMediaMakersEnd.
constexpr std::string_view kUnknown = "Unknown Manufacturer";

}  // namespace

std::span<const CdMediaMakerRow> CdMediaMakers() {
  // The span covers the whole static table in its rising order, so callers can show it or scan it
  // without copying.
  return kRows;
}

std::string_view AtipManufacturer(uint32_t time) {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    // The last row is bounded by kCdMediaMakersEnd rather than being open-ended, so a time past it
    // matches nothing.
    const uint32_t next = i + 1 < std::size(kRows) ? kRows[i + 1].start : kCdMediaMakersEnd;
    // Because the ranges never overlap, at most one row matches. A time of 964310 gets the first
    // row's name, and 964309 gets the unknown text.
    if (kRows[i].start <= time && time < next) return kRows[i].name;
  }
  return kUnknown;
}

}  // namespace dorvex
