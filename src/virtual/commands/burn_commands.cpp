// What burning programs send besides WRITE(10): RESERVE TRACK, READ BUFFER CAPACITY, SEND CUE
// SHEET and BLANK. The CDBs are read here; the burn model does the work.
#include "virtual/burn_model.h"
#include "virtual/commands/handlers.h"

namespace dorvex::vdrive::handlers {

// RESERVE TRACK (53h): byte 1 bit 0 ARSV (an address instead of a size: not offered); bytes
// 5-8 the reservation size in blocks.
Sense ReserveTrack(Command& c) {
  if (c.Byte(1) & 0x01) return sense::kInvalidField;
  return vdrive::ReserveTrack(c, c.Be32(5));
}

// READ BUFFER CAPACITY (5Ch): byte 1 bit 0 Block; bytes 7-8 allocation.
Sense ReadBufferCapacity(Command& c) {
  return vdrive::ReadBufferCapacity(c, c.Byte(1) & 0x01);
}

// SEND CUE SHEET (5Dh): bytes 6-8 the cue sheet's length (at most 64 KB).
Sense SendCueSheet(Command& c) {
  const uint32_t length = c.Be24(6);
  if (length > 0x10000) return sense::kInvalidField;
  const std::span<const uint8_t> sheet = c.Parameters(length);
  if (sheet.size() < length) return sense::kParameterListLength;
  return vdrive::SendCueSheet(c, sheet);
}

// BLANK (A1h): byte 1 bit 4 IMMED, bits 2-0 blanking type (0 the disc, 1 minimal); bytes 2-5
// a start address or track number, unused by these two types.
Sense Blank(Command& c) {
  return vdrive::Blank(c, c.Byte(1) & 0x10, c.Byte(1) & 0x07);
}

}  // namespace dorvex::vdrive::handlers
