/*
 * Derives a drive's bus type and its drive-list line from a DriveRecord.
 */
#include "drive/drive_record.h"

#include <cstdio>

namespace dorvex {

// Builds a little-endian value from bytes 28-31, so bytes 07 00 00 00 give 7.
uint32_t DriveRecord::BusType() const {
  return static_cast<uint32_t>(storageDescriptor[28]) |
         static_cast<uint32_t>(storageDescriptor[29]) << 8 |
         static_cast<uint32_t>(storageDescriptor[30]) << 16 |
         static_cast<uint32_t>(storageDescriptor[31]) << 24;
}

std::string FormatDriveEntry(const DriveRecord& record) {
  char line[128];
  // The precision cuts root to 4 characters, the display name to 24 (right-aligned) and the
  // revision to 4.
  std::snprintf(line, sizeof line, "%2d-%d-%d-%d %-4.4s%24.24s %4.4s", record.address.host,
                record.address.path, record.address.target, record.address.lun,
                record.root.c_str(), record.displayName.c_str(), record.revision.c_str());
  return line;
}

}  // namespace dorvex
