#pragma once

#include <string>

#include "drive/atapi_device.h"

// What the commands that change a drive or a disc (region, booktype) share: the drive's name
// and the user's word before anything is sent.
namespace dorvex::cli {

// The selected drive's name as the drive list shows it ("the drive" when it has none).
std::string DriveLabel(AtapiDevice& dev);

// Prints `plan` (what the change will do) on standard output. With `yes` that is all; without
// it the user is asked `question` on the terminal and must answer "y" or "yes". Without a
// terminal on standard input nothing is asked and the change is refused (the way out, --yes,
// is named). False, with "Nothing changed." on standard error, when the change is not to go
// ahead.
bool ConfirmChange(const std::string& plan, const std::string& question, bool yes);

}  // namespace dorvex::cli
