#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/info/info_row.h"
#include "drive/kinds.h"

// The disc information: facts about the disc in the selected drive, one row each.
namespace dorvex {

struct DiscInfo {
  DiscKind discKind = DiscKind::kUnknown;  // the kind the query found
  std::vector<InfoRow> rows;
};

// Classifies the disc and builds the DVD rows or the CD rows. A command that
// fails leaves out its rows; with no disc there is the "Disc Type" row alone.
DiscInfo QueryDiscInfo(AtapiDevice& dev);

// Blocks of 2048 bytes as "4.38 GB" / "702.80 MB".
std::string GbText(double blocks);
std::string MbText(double blocks);

}  // namespace dorvex
