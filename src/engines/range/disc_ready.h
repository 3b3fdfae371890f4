#pragma once

#include <atomic>
#include <string>

#include "drive/atapi_device.h"
#include "engines/frame/status_function.h"

// The first steps of measuring a disc's size for a scan's range.
namespace dorvex {

// Puts `text` into the status bar when there is one.
void SayStatus(const StatusFunction& status, const std::string& text);

// Shows `detecting`, waits up to 60 seconds for the drive (less when `stop` is set on the way)
// and asks it once more: true when it is ready (the status text is emptied), otherwise false
// with the drive's sense shown.
bool DiscReadyToMeasure(AtapiDevice& dev, const StatusFunction& status,
                        const std::string& detecting, const std::atomic<bool>* stop = nullptr);

}  // namespace dorvex
