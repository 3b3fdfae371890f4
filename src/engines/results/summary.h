#pragma once

#include <cstdint>

#include "engines/frame/scan_sample.h"

namespace dorvex {

// The largest count of a list, leaving out unreadable samples; 0 for an empty list.
int32_t MaxCount(const SampleList& samples, int32_t ScanSample::*count);

}  // namespace dorvex
