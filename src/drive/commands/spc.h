#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// Primary commands (SPC): identification, mode pages and the drive's buffer. Each returns the
// executor's result; answers land at the start of DataIn, parameter data comes from DataOut.
namespace dorvex {

// INQUIRY (12h). In, allocation.
struct InquiryRequest {
  uint8_t cmddt = 0;       // byte 1 bit 1
  uint8_t evpd = 0;        // byte 1 bit 0: a vital product data page
  uint8_t page = 0;        // byte 2
  uint8_t allocation = 0;  // byte 4
  uint8_t control = 0;     // byte 5
};
bool Inquiry(AtapiDevice& dev, const InquiryRequest& request);

// MODE SENSE(10) (5Ah). In, allocation.
struct ModeSenseRequest {
  uint8_t dbd = 0;          // byte 1 bit 3: no block descriptors
  uint8_t pageControl = 0;  // byte 2 bits 7-6: 0 current values
  uint8_t page = 0;         // byte 2 bits 5-0
  uint16_t allocation = 0;  // bytes 7-8
  uint8_t control = 0;      // byte 9
};
bool ModeSense10(AtapiDevice& dev, const ModeSenseRequest& request);

// MODE SELECT(10) (55h). byte 1: 0x10 (page format) | sp; 7-8: parameter length; 9: control.
bool ModeSelect10(AtapiDevice& dev, uint8_t sp, uint16_t parameterLength, uint8_t control);

// READ BUFFER (3Ch), vendor mode of buffer 1. byte 1: 0x01; 2: 0x01; 3-5: offset; 6-8:
// allocation (both 24-bit, higher bits dropped). In, allocation.
bool ReadBuffer(AtapiDevice& dev, uint32_t offset, uint32_t allocation);

}  // namespace dorvex
