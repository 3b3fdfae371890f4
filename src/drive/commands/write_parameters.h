#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "drive/atapi_device.h"

// The write parameters mode page (05h): read it, change the fields of a write, write it back.
namespace dorvex {

struct WriteParameters {
  uint8_t bufe = 1;          // buffer underrun protection
  bool keepBufe = false;     // keep the drive's current BUFE instead of `bufe`
  uint8_t lsV = 0;           // link size valid
  uint8_t testWrite = 0;     // simulate: the laser stays at read power
  uint8_t writeType = 0;     // 0 packet/incremental, 1 track at once, 2 session at once, 3 raw
  uint8_t multiSession = 0;  // 0 none, 3 next session allowed
  uint8_t fp = 0;            // fixed packet
  uint8_t copy = 0;
  uint8_t trackMode = 0;  // control nibble of the track
  uint8_t dataBlockType = 0;
  uint8_t linkSize = 0;
  uint8_t sessionFormat = 0;
  uint32_t packetSize = 0;
  uint16_t audioPauseLength = 0;
  std::optional<std::array<uint8_t, 4>> subHeader;  // Mode 2 sub-header, only when given
};

// MODE SENSE(10) of page 5 (allocation 60, more when the drive puts block descriptors before
// the page or reports a longer page), the fields set in the page (page byte 2: BUFE<<6 |
// LS_V<<5 | test write<<4 | write type; 3: multi-session<<6 | FP<<5 | copy<<4 | track mode;
// 4: data block type; 5: link size; 8: session format; 10-13: packet size; 14-15: audio
// pause; 48-51: sub-header), then MODE SELECT(10) of the 8-byte header and the page (60 bytes
// for the usual page), with the mode data length, block descriptor length and PS bit clear.
// False without MODE SELECT when MODE SENSE fails or the answer holds no whole page 5.
bool SetWriteParameters(AtapiDevice& dev, const WriteParameters& params);

// The write parameters of a preset (0..13; BUFE 1, copy 0 in all), with the test write,
// keep-BUFE, audio pause length and packet size given; nothing for presets of 14 and above.
// Preset 7 is track at once for CD, 12 incremental for DVD, 0 fixed packet, 1 track at once
// for format preparation.
std::optional<WriteParameters> WriteModePreset(int preset, bool testWrite, bool keepBufe,
                                               uint16_t pauseLength, uint32_t packetSize);

// SetWriteParameters with a preset; false without a command for presets of 14 and above.
bool SetWriteMode(AtapiDevice& dev, int preset, bool testWrite, bool keepBufe, uint16_t pauseLength,
                  uint32_t packetSize);

}  // namespace dorvex
