#pragma once

#include "drive/atapi_device.h"

// The drive's top speeds for the loaded disc from its first write speed descriptor (GET
// PERFORMANCE type 03h), in kB/s; 0 when the drive does not report them.
namespace dorvex {

double MaxReadSpeed(AtapiDevice& dev);
// 0 as well for a drive that does not write CD-R.
double MaxWriteSpeed(AtapiDevice& dev);

}  // namespace dorvex
