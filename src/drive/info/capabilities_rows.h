#pragma once

#include <cstdint>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/info/info_row.h"

// Rows from the drive's capabilities page (MODE SENSE(10) page 2Ah) shared by the CD and DVD
// disc information.
namespace dorvex {

// Speeds in kB/s as the disc information shows them: DVD in 1385 kB/s units with one
// decimal ("16.0x"), CD in whole 176 kB/s units ("48x").
std::string DvdSpeedText(double kbps);
std::string CdSpeedText(uint32_t kbps);

// The capabilities page as far as the drive sent it, with the offsets counted from the
// page's first byte.
class CapabilitiesPage {
 public:
  // Reads the page (no block descriptors asked for); false when the command fails.
  bool Read(AtapiDevice& dev);
  uint16_t MaxReadSpeed() const { return Be16(8); }    // kB/s
  uint16_t MaxWriteSpeed() const { return Be16(18); }  // kB/s
  uint8_t RotationControl() const { return Byte(27) & 3; }
  uint16_t CurrentWriteSpeed() const { return Be16(28); }  // kB/s
  // "Current Write Speed", then one "Write Speed Performance Descriptor N" row per
  // descriptor whose speed is not above the maximum write speed, numbered from 1.
  void AppendWriteSpeedRows(std::vector<InfoRow>& rows, bool dvd) const;

 private:
  uint8_t Byte(size_t offset) const { return offset < page_.size() ? page_[offset] : 0; }
  uint16_t Be16(size_t offset) const {
    return static_cast<uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
  }
  std::vector<uint8_t> page_;
};

}  // namespace dorvex
