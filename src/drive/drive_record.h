#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "drive/kinds.h"
#include "drive/transport.h"

namespace dorvex {

// One enumerated drive.
struct DriveRecord {
  DriveKind driveKind = DriveKind::kUnknown;  // set by the identification pass
  std::string driveKindName;                  // its name table row
  std::array<uint8_t, 40> storageDescriptor{};
  std::string displayName;     // vendor (8) immediately followed by product (16)
  std::string vendor;          // INQUIRY bytes 8..15
  std::string product;         // INQUIRY bytes 16..31
  std::string revision;        // INQUIRY bytes 32..35
  std::string vendorSpecific;  // INQUIRY bytes 36..51
  std::string root;            // "sr0", "sg1", "vd0"
  BusAddress address;
  bool present = false;
  bool addressBased = false;  // found through the address-based transport (sg)
  bool writesCdr = false;
  // Which back end found it, and what to open.
  int backendIndex = -1;
  FoundDevice device;

  // Bus type from the storage descriptor (bytes 28..31): 1 SCSI, 2 ATAPI, 4 IEEE 1394, 7 USB.
  uint32_t BusType() const;
};

// The drive list line: "%2d-%d-%d-%d %-4s%24s %4s" of host, path, target, LUN, root,
// display name and revision.
std::string FormatDriveEntry(const DriveRecord& record);

}  // namespace dorvex
