#pragma once

#include <cstdint>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

// Capacities, recorded and free blocks of the loaded disc, in 2048-byte blocks. Each query
// re-issues its commands and gives 0 when they fail. `kind` is the disc's kind.
namespace dorvex {

// The current/maximum capacity of READ FORMAT CAPACITIES.
uint32_t CurrentCapacity(AtapiDevice& dev);
// The capacity a format would give: the current one of an unformatted disc, else the first
// formattable descriptor of types 10h, 15h, 26h, 00h, else the current one.
uint32_t FormatCapacity(AtapiDevice& dev);
bool Formatted(AtapiDevice& dev, DiscKind kind);
bool MrwFormatted(AtapiDevice& dev);
// The block address of the ATIP lead-out start; for a disc without ATIP the end of its
// recorded area (READ CAPACITY, or the TOC's lead-out).
int32_t CdCapacity(AtapiDevice& dev);
int64_t TotalCapacity(AtapiDevice& dev, DiscKind kind);
// The last recorded block.
uint32_t DataEnd(AtapiDevice& dev, DiscKind kind);
uint32_t CdFreeBlocks(AtapiDevice& dev, DiscKind kind);
int64_t FreeBlocks(AtapiDevice& dev, DiscKind kind);

}  // namespace dorvex
