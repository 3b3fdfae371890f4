#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// Primary commands (SPC): identification, mode pages and the drive's buffer. Each returns the
// executor's result; answers land at the start of DataIn, parameter data comes from DataOut.
namespace dorvex {

// INQUIRY (12h). byte 1: cmddt<<1 | evpd; 2: page; 4: allocation; 5: control. In.
bool Inquiry(AtapiDevice& dev, uint8_t cmddt, uint8_t evpd, uint8_t page, uint8_t allocation,
             uint8_t control);

// MODE SENSE(10) (5Ah). byte 1: dbd<<3; 2: page control<<6 | page; 7-8: allocation; 9: control.
bool ModeSense10(AtapiDevice& dev, uint8_t dbd, uint8_t pageControl, uint8_t page,
                 uint16_t allocation, uint8_t control);

// MODE SELECT(10) (55h). byte 1: 0x10 (page format) | sp; 7-8: parameter length; 9: control.
bool ModeSelect10(AtapiDevice& dev, uint8_t sp, uint16_t parameterLength, uint8_t control);

// READ BUFFER (3Ch), vendor mode of buffer 1. byte 1: 0x01; 2: 0x01; 3-5: offset; 6-8:
// allocation (both 24-bit, higher bits dropped). In, allocation.
bool ReadBuffer(AtapiDevice& dev, uint32_t offset, uint32_t allocation);

}  // namespace dorvex
