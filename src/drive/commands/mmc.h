#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// Multimedia commands (MMC).
namespace dorvex {

// GET CONFIGURATION (46h). byte 1: rt & 3; 2-3: start feature; 7-8: allocation; 9: control.
bool GetConfiguration(AtapiDevice& dev, uint8_t rt, uint16_t startFeature, uint16_t allocation,
                      uint8_t control);

}  // namespace dorvex
