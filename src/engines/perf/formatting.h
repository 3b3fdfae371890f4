#pragma once

#include <atomic>
#include <string>

#include "drive/atapi_device.h"
#include "engines/frame/status_function.h"

// Formatting of rewritable DVDs before a write test: the full format of a DVD+RW and the quick
// format of a DVD-RW, both sent immediate and followed by a wait until the drive is ready.
namespace dorvex {

// FORMAT UNIT parameter lists (list header, one format descriptor).
// Full format of a DVD+RW (type 26h), immediate.
inline constexpr uint8_t kFullFormatDvdPlusRw[12] = {0x00, 0x82, 0x00, 0x08, 0x00, 0x00,
                                                     0x00, 0x00, 0x98, 0x00, 0x00, 0x00};
// Quick format of a DVD-RW (type 15h, parameter 16), immediate.
inline constexpr uint8_t kQuickFormatDvdMinusRw[12] = {0x00, 0x82, 0x00, 0x08, 0x00, 0x00,
                                                       0x00, 0x00, 0x54, 0x00, 0x00, 0x10};

// Between two TEST UNIT READY polls while a format runs, and the longest a format may take.
inline constexpr int64_t kFormatPollMs = 300;
inline constexpr double kFormatWaitSeconds = 3.0 * 3600.0;

// Waits for a format to finish: polls TEST UNIT READY every 300 ms of the drive's clock while
// it answers 02/04 (not ready, becoming ready or formatting). True only when TEST UNIT READY
// succeeds: any other sense (an aborted format, a removed disc, a transport failure), the stop
// flag or the time bound mean the disc is not formatted. A unit attention on the way is
// polled past.
bool WaitForFormat(AtapiDevice& dev, const std::atomic<bool>& stop);

// "Formatting ...", the format preparation write parameters, FORMAT UNIT with the full-format
// list, then the wait. True when the disc is formatted.
bool FullFormatDvdPlusRw(AtapiDevice& dev, const std::atomic<bool>& stop,
                         const StatusFunction& status);

// "Formatting ...", FORMAT UNIT with the quick-format list, then the wait.
bool QuickFormatDvdMinusRw(AtapiDevice& dev, const std::atomic<bool>& stop,
                           const StatusFunction& status);

}  // namespace dorvex
