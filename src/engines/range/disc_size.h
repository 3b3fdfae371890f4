#pragma once

#include <cstdint>

#include "drive/atapi_device.h"
#include "engines/frame/report_targets.h"

namespace dorvex {

// Measures the recorded size of the loaded disc for an error-rate scan's range ("Check Size"),
// in blocks; 0 on failure. Status texts ("Detecting disc size ...", the drive's sense, "Disc is
// unformatted.", "Disc size : ... blocks") go to `status` when given.
uint32_t DetectDiscSize(AtapiDevice& dev, StatusBar* status);

}  // namespace dorvex
