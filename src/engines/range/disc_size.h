#pragma once

#include <atomic>
#include <cstdint>

#include "drive/atapi_device.h"
#include "engines/frame/status_function.h"

namespace dorvex {

// Measures the recorded size of the loaded disc for an error-rate scan's range ("Check Size"),
// in blocks; 0 on failure. Status texts ("Detecting disc size ...", the drive's sense, "Disc is
// unformatted.", "Disc size : ... blocks") go to `status` when given. A set `stop` ends the wait
// for the drive.
uint32_t DetectDiscSize(AtapiDevice& dev, const StatusFunction& status,
                        const std::atomic<bool>* stop = nullptr);

}  // namespace dorvex
