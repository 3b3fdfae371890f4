/*
 * Reads the drive's supported media list and turns each decoded record into a captioned row. DVD
 * writers are refused before any command is sent. A failed read returns an empty list that is not
 * marked refused. CD records show the lead-in time, the lead-out time when there is one, the class
 * and the speed, plus the maker looked up from the lead-in time; other records show their media
 * ID.
 */
#include "drive/info/media_list.h"

#include <cstdio>

#include "drive/commands/vendor.h"
#include "drive/identify/drive_kind.h"
#include "drive/tables/cd_media_makers.h"

namespace dorvex {

const char* const kMediaListRefusal =
    "Sorry ! For safety consideration , this function cannot work on a \n\n"
    "DVD burner until the F/W's bug is solved !\n";

namespace {

std::string CdEntryText(const MediaListEntry& e) {
  // snprintf cuts the text to 95 characters if a class name is unusually long, instead of
  // overrunning.
  char text[96];
  if (e.hasLeadOut) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d/%02d:%02d:%02d %s (%02d x)", e.leadIn.minute,
                  e.leadIn.second, e.leadIn.frame, e.leadOut.minute, e.leadOut.second,
                  e.leadOut.frame, MediaClassName(e.mediaClass), e.speed);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %s (%02d x)", e.leadIn.minute, e.leadIn.second,
                  e.leadIn.frame, MediaClassName(e.mediaClass), e.speed);
  }
  return text;
}

std::string DvdEntryText(const MediaListEntry& e) {
  char text[32];
  std::snprintf(text, sizeof text, " %s (%02d x)", MediaClassName(e.mediaClass), e.speed);
  // The media ID comes first, then a blank, the class and the two-digit speed; speed 8 prints as
  // "08 x".
  return e.mediaId + text;
}

}  // namespace

MediaList QueryMediaList(AtapiDevice& dev) {
  MediaList list;
  if (IsDvdWriter(DetectDriveKind(dev))) {
    list.refused = true;
    return list;
  }
  // If the read fails, list.refused stays false, so callers can tell a failed read from a refusal.
  if (!ReadMediaList(dev, 0, kMediaListLength)) return list;
  for (const MediaListEntry& e : DecodeMediaList(dev.Received())) {
    MediaListRow row;
    row.caption = "Supported Media List " + std::to_string(e.recordNumber);
    if (IsCdMediaClass(e.mediaClass)) {
      row.value = CdEntryText(e);
      row.manufacturer = std::string(AtipManufacturer(e.leadIn.Number()));
    } else {
      row.value = DvdEntryText(e);
    }
    list.rows.push_back(std::move(row));
  }
  return list;
}

std::vector<InfoRow> MediaListInfoRows(const MediaList& list) {
  std::vector<InfoRow> rows;
  for (const MediaListRow& row : list.rows) rows.push_back({row.caption, row.value});
  return rows;
}

}  // namespace dorvex
