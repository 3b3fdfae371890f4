#pragma once

#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/info/info_row.h"

// The list of recordable media the drive's firmware knows.
namespace dorvex {

struct MediaListRow {
  std::string caption;       // "Supported Media List N", N the record's position
  std::string value;         // "97:26:66/79:59:71 CD-R (30 x)", "MCC 004    DVD+R (08 x)"
  std::string manufacturer;  // CD records: the maker of the lead-in time; else empty
};

struct MediaList {
  // DVD writers are not asked: their firmware mishandles the query.
  bool refused = false;
  std::vector<MediaListRow> rows;
};

// The refusal shown for DVD writers.
extern const char* const kMediaListRefusal;

MediaList QueryMediaList(AtapiDevice& dev);

// The caption and value of each row, as the copy and the command line show them.
std::vector<InfoRow> MediaListInfoRows(const MediaList& list);

}  // namespace dorvex
