#pragma once

#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

// ATIP times of CD-R/RW and the dye they tell.
namespace dorvex {

inline constexpr uint8_t kAtipLeadOut = 0;
inline constexpr uint8_t kAtipLeadIn = 1;

// The ATIP lead-in start (which = kAtipLeadIn) or last possible lead-out start (any other
// value) as minute * 10000 + second * 100 + frame; from the disc information when the drive
// gives no ATIP descriptor; 0 when neither can be read or the disc has no ATIP.
uint32_t AtipTime(AtapiDevice& dev, uint8_t which);
std::string LeadInText(AtapiDevice& dev);
std::string LeadOutText(AtapiDevice& dev);

// 0 unknown (also a disc without ATIP), 1 cyanine, 2 phthalocyanine, 3 phase change
// (CD-RW).
uint8_t DyeType(AtapiDevice& dev, DiscKind kind);

}  // namespace dorvex
