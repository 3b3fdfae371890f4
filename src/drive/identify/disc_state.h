#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// Sessions and tracks from the disc and track information and the full TOC. Each query
// re-issues its commands and gives 0 when they fail (NextWritableAddress: -1).
namespace dorvex {

uint16_t LastTrackNumber(AtapiDevice& dev);  // last track in the last session
uint16_t FirstTrackInLastSession(AtapiDevice& dev);
uint16_t SessionCount(AtapiDevice& dev);
bool DiscComplete(AtapiDevice& dev);
bool DiscBlank(AtapiDevice& dev);
bool LastSessionComplete(AtapiDevice& dev);
// The last track when it is blank and writable, else 0.
uint16_t BlankTrackNumber(AtapiDevice& dev);
uint32_t TrackStart(AtapiDevice& dev, uint16_t track);
uint32_t TrackSize(AtapiDevice& dev, uint16_t track);
uint32_t LastTrackSize(AtapiDevice& dev);
// The track's next writable address; -1 when the disc is complete, the track information
// cannot be read, or the drive marks the address as not valid.
int64_t NextWritableAddress(AtapiDevice& dev, uint16_t track);
int64_t NextWritable(AtapiDevice& dev);
// Start of the session's first track (from the full TOC), 0 when the session has none.
int32_t FirstTrackStart(AtapiDevice& dev, uint8_t session);
// Blocks from the session's last track start to the next session's program area, less the
// lead-out and lead-in between; 0 when the session is the last one.
int32_t LastTrackLength(AtapiDevice& dev, uint8_t session);
// Recorded tracks as the TOC lists them (last track number - first + 1), 0 when the disc
// has no TOC.
uint16_t TrackCount(AtapiDevice& dev);

}  // namespace dorvex
