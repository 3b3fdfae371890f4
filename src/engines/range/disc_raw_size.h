#pragma once

#include <atomic>
#include <cstdint>

#include "drive/atapi_device.h"
#include "engines/frame/status_function.h"

namespace dorvex {

// Measures the raw (recordable) size of the loaded disc for an ATIP/ADIP scan's range ("Chk Raw
// Size"), in blocks; 0 on failure. Status texts ("Detecting disc raw size ...", the drive's
// sense, "Disc raw size : ... blocks", with " (Unformatted)" for an unformatted DVD+RW) go to
// `status` when given. A set `stop` ends the wait for the drive.
uint32_t DetectDiscRawSize(AtapiDevice& dev, const StatusFunction& status,
                           const std::atomic<bool>* stop = nullptr);

}  // namespace dorvex
