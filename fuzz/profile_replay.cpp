#include "profile_replay.h"

#include <array>
#include <string>
#include <vector>

#include "virtual/emulated_drive.h"
#include "virtual/profile_loader.h"

namespace dorvex::fuzz {
namespace {

using Cdb = std::array<uint8_t, 12>;

// Identification, reads at the disc's edges and the vendor counters of a scan.
const std::vector<Cdb>& Commands() {
  static const std::vector<Cdb> commands = {
      {0x00},                                            // TEST UNIT READY
      {0x12, 0, 0, 0, 96},                               // INQUIRY
      {0x46, 0x02, 0, 0, 0, 0, 0, 0xFF, 0xFF},           // GET CONFIGURATION
      {0x25},                                            // READ CAPACITY
      {0x51, 0, 0, 0, 0, 0, 0, 0x10, 0},                 // READ DISC INFORMATION
      {0x52, 0x01, 0, 0, 0, 1, 0, 0x10, 0},              // READ TRACK INFORMATION 1
      {0x52, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x10, 0},  // ... the invisible track
      {0x43, 0x02, 0, 0, 0, 0, 0, 0xFF, 0xFF},           // READ TOC (LBA)
      {0x43, 0x00, 0x02, 0, 0, 0, 0, 0xFF, 0xFF},        // full TOC
      {0x43, 0x00, 0x04, 0, 0, 0, 0, 0xFF, 0xFF},        // ATIP
      {0x43, 0x00, 0x01, 0, 0, 0, 0, 0x00, 0x0C},        // session info
      {0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF},        // DVD physical format
      {0xAD, 0, 0, 0, 0, 0, 0, 0x11, 0xFF, 0xFF},        // ADIP
      {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0xFF, 0xFF},        // MODE SENSE, capabilities
      {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x03},        // GET PERFORMANCE
      {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF},                 // SET CD SPEED, maximum
      {0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10},              // READ CD at 0
      {0xBE, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0x10},  // ... far beyond the end
      {0x28, 0, 0, 0, 0, 0, 0, 0, 1},                    // READ(10) at 0
      {0x2B, 0, 0, 0, 0x4E, 0x20},                       // SEEK to 20000
      {0xDF, 0x07, 0x00},                                // C1/C2 counting
      {0xDF, 0x01, 0x00},                                // counting on
      {0xDF, 0xA0, 0x00, 0x00, 0x02, 0x00},              // vendor seek to 00:02:00
      {0xDF, 0x97, 0x00, 0x00},                          // keep counting
      {0xDF, 0x82, 0x09},                                // position
      {0xDF, 0x82, 0x05},                                // counters
      {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10},              // status read
      {0xDF, 0xA0, 0x00, 0x79, 0x59, 0x74},              // vendor seek to 79:59:74
      {0xDF, 0x82, 0x09},
      {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10},
      {0xDF, 0x01, 0x01},  // counting off
  };
  return commands;
}

// The data direction of a command: everything here reads, except those that move nothing.
TransferDirection DirectionOf(const Cdb& cdb) {
  switch (cdb[0]) {
    case 0x00:
    case 0x2B:
    case 0xBB:
      return TransferDirection::None;
    case 0xDF:
      return cdb[1] == 0x82 ? TransferDirection::In : TransferDirection::None;
    default:
      return TransferDirection::In;
  }
}

}  // namespace

void ReplayProfile(const uint8_t* data, size_t size) {
  const std::string json(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto profile = vdrive::ParseJsonProfile(json, "fuzz.json", error);
  if (!profile) return;
  vdrive::EmulatedDrive drive(std::move(*profile));
  std::vector<uint8_t> buffer(0x10000);
  for (const Cdb& cdb : Commands()) {
    const TransferDirection direction = DirectionOf(cdb);
    drive.Execute(cdb, direction,
                  direction == TransferDirection::None ? std::span<uint8_t>() : buffer);
  }
}

}  // namespace dorvex::fuzz
