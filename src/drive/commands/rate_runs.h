#pragma once

#include <cstdint>

#include "drive/atapi_device.h"
#include "drive/commands/mmc.h"

// Timed runs of back-to-back READ(10)/WRITE(10) commands, and writes that wait out a drive
// busy with a long write.
namespace dorvex {

// Retries of one WRITE(10) while the drive reports a long write in progress, and the pause
// (on the drive's clock) between them: together about half a minute.
inline constexpr uint32_t kLongWriteRetryLimit = 30000;
inline constexpr int64_t kLongWriteRetryPauseMs = 1;

// True when the last command failed with 02/04/07 (operation in progress) or 02/04/08 (long
// write in progress): the same write will succeed once the drive has caught up.
bool LongWriteInProgress(const AtapiDevice& dev);

// Write10, repeated while LongWriteInProgress, at most `retryLimit` times; when the bound is
// reached the result is false with the drive's sense kept in LastResult.
bool Write10Retrying(AtapiDevice& dev, const WriteRequest& request,
                     uint32_t retryLimit = kLongWriteRetryLimit);

// SEEK to startLba, READ of 32 blocks just before it when it is above 32 (to have the head
// running), then `commands` READ(10)s of `blocksPerCommand` 2048-byte blocks at startLba,
// startLba + blocksPerCommand, ... timed on the rate timer. kB/s (each block 2 kB); 0 when a
// command fails or no time passed.
double MeasureReadRate(AtapiDevice& dev, uint32_t startLba, uint32_t commands,
                       uint16_t blocksPerCommand);

// `commands` WRITE(10)s of the test pattern in DataOut at startLba, ... timed the same way;
// with `restamp` each command's blocks get their addresses first (FillTestPattern with
// `payloadSum`, no randomising). A command that meets a long write in progress is repeated
// (bounded as Write10Retrying) and counts once. kB/s; 0 when a command fails.
double MeasureWriteRate(AtapiDevice& dev, uint32_t startLba, uint32_t commands, uint16_t payloadSum,
                        bool restamp, uint16_t blocksPerCommand);

}  // namespace dorvex
