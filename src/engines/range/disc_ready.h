#pragma once

#include <string>

#include "drive/atapi_device.h"
#include "engines/frame/report_targets.h"

// The first steps of measuring a disc's size for a scan's range.
namespace dorvex {

// Puts `text` into the status bar when there is one.
void SayStatus(StatusBar* status, const std::string& text);

// Shows `detecting`, waits up to 60 seconds for the drive and asks it once more: true when it
// is ready (the status text is emptied), otherwise false with the drive's sense shown.
bool DiscReadyToMeasure(AtapiDevice& dev, StatusBar* status, const std::string& detecting);

}  // namespace dorvex
