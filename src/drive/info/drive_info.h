#pragma once

#include <optional>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/info/info_row.h"

// The drive information: bus, identity, date code and serial number, flash ROM, region state
// and burst rate of the selected drive, one row each. Every command only reads.
namespace dorvex {

std::vector<InfoRow> QueryDriveInfo(AtapiDevice& dev);

// The transfer rate of 100 READ BUFFER commands of 65280 bytes, in MiB/s; none when one of
// them fails or the drive took no measurable time.
std::optional<double> BurstRate(AtapiDevice& dev);

// The rows of the laser test from its CD and DVD readings (per cent, negative when the drive
// gave none): "CD Decayed" and "DVD Decayed" for the readings it gave.
std::vector<InfoRow> LaserDecayRows(double cd, double dvd);

}  // namespace dorvex
