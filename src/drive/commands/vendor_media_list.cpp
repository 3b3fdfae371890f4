/*
 * Maps media-class bytes to names and to CD or DVD through one fixed table, and turns a firmware
 * media-list answer into entries. DecodeMediaList walks fixed-size records and looks up each
 * record's class with FindClass. It then reads BCD times for CD classes or a zero-ended ID for DVD
 * classes. All three class queries share that lookup, so a class without a row has an empty name
 * and counts as neither CD nor DVD.
 */
#include "drive/commands/vendor_media_list.h"

#include <algorithm>
#include <array>

namespace dorvex {

namespace {

// The cd flag chooses between reading times and reading a media ID; hasLeadOut says whether bytes
// 5-7 hold a second time.
struct MediaClassRow {
  uint8_t mediaClass;
  const char* name;
  bool cd;
  bool hasLeadOut;
};

// Two codes share the name "DVD-R", and class 0 has no row, so FindClass gives it nullptr.
constexpr std::array<MediaClassRow, 9> kMediaClasses{{
    {kMediaClassCdR, "CD-R", true, true},
    {kMediaClassCdRw, "CD-RW", true, false},
    {kMediaClassLsCdr, "LS-CDR", true, true},
    {kMediaClassUsRw, "US-RW", true, false},
    {kMediaClassHsRw, "HS-RW", true, true},
    {kMediaClassDvdPlusR, "DVD+R", false, false},
    {kMediaClassDvdPlusRw, "DVD+RW", false, false},
    {kMediaClassDvdMinusR, "DVD-R", false, false},
    {kMediaClassDvdMinusR2, "DVD-R", false, false},
}};

const MediaClassRow* FindClass(uint8_t mediaClass) {
  for (const MediaClassRow& row : kMediaClasses) {
    if (row.mediaClass == mediaClass) return &row;
  }
  return nullptr;
}

// Reads three BCD bytes from `at`; the callers use 2 and 5, which stay inside a 16-byte record.
CdTime BcdTime(std::span<const uint8_t> record, size_t at) {
  return CdTime{FromBcd(record[at]), FromBcd(record[at + 1]), FromBcd(record[at + 2])};
}

}  // namespace

const char* MediaClassName(uint8_t mediaClass) {
  const MediaClassRow* row = FindClass(mediaClass);
  return row != nullptr ? row->name : "";
}

bool IsCdMediaClass(uint8_t mediaClass) {
  const MediaClassRow* row = FindClass(mediaClass);
  return row != nullptr && row->cd;
}

bool IsDvdMediaClass(uint8_t mediaClass) {
  const MediaClassRow* row = FindClass(mediaClass);
  return row != nullptr && !row->cd;
}

std::vector<MediaListEntry> DecodeMediaList(std::span<const uint8_t> answer) {
  std::vector<MediaListEntry> entries;
  // Integer division drops a trailing partial record: 40 bytes give 2 records.
  const size_t records = answer.size() / kMediaListRecordSize;
  for (size_t i = 0; i < records; ++i) {
    const auto record = answer.subspan(i * kMediaListRecordSize, kMediaListRecordSize);
    // This check runs before the end check, so a class-0 record whose byte 2 is zero is skipped
    // and does not end the walk.
    if (record[2] == 0) continue;
    if (record[0] == kMediaClassEnd) break;
    const MediaClassRow* row = FindClass(record[0]);
    if (row == nullptr) continue;

    MediaListEntry entry;
    // Taken from i, so skipped records still count: if the first record is skipped, the first
    // entry gets number 2.
    entry.recordNumber = static_cast<uint32_t>(i + 1);
    entry.mediaClass = record[0];
    entry.speed = record[1];
    if (row->cd) {
      entry.leadIn = BcdTime(record, 2);
      entry.hasLeadOut = row->hasLeadOut;
      if (row->hasLeadOut) entry.leadOut = BcdTime(record, 5);
    } else {
      // Stops at the first zero byte, or after 11 bytes when there is none.
      const auto id = record.subspan(2, kMediaIdChars);
      entry.mediaId.assign(id.begin(), std::find(id.begin(), id.end(), uint8_t{0}));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace dorvex
