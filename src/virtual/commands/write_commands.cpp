// Writing and formatting: WRITE(10), SYNCHRONIZE CACHE, CLOSE TRACK/SESSION and FORMAT UNIT.
// The CDBs are read here; what the drive does with them is the writing model's.
#include <algorithm>

#include "virtual/burn_model.h"
#include "virtual/commands/handlers.h"
#include "virtual/write_model.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr size_t kFormatListBytes = 12;  // list header and one format descriptor

}  // namespace

// WRITE(10) (2Ah): byte 1 bit 3 FUA; bytes 2-5 LBA; bytes 7-8 blocks. The block size follows
// the write parameters page (2048 bytes on DVD). With FUA the command also waits for the
// buffer to reach the disc.
Sense Write10(Command& c) {
  const Sense result = WriteBlocks(c, c.Be32(2), c.Be16(7));
  if (result != sense::kGood || !(c.Byte(1) & 0x08)) return result;
  // The flush counts from the command's start, so it covers the transfer already charged.
  const double transfer = c.extraSeconds;
  c.extraSeconds = 0;
  FlushCache(c, false);
  c.extraSeconds = std::max(c.extraSeconds, transfer);
  return result;
}

// SYNCHRONIZE CACHE (35h): byte 1 bit 1 IMMED; bytes 2-5 LBA and 7-8 blocks (the whole cache
// is written whatever they say).
Sense SynchronizeCache(Command& c) {
  return FlushCache(c, c.Byte(1) & 0x02);
}

// CLOSE TRACK/SESSION (5Bh): byte 1 bit 0 IMMED; byte 2 bits 2-0 close function (1 track,
// 2 session, 5 and 6 DVD+R session with finalizing, 0 stopping a DVD+RW's background
// format); bytes 4-5 track number.
Sense CloseTrackSession(Command& c) {
  const bool immediate = c.Byte(1) & 0x01;
  switch (c.Byte(2) & 0x07) {
    case 0:
      // A DVD+RW: the background format stops where it is.
      return StopFormatting(c, immediate);
    case 1:
      return CloseTrack(c, immediate, c.Be16(4));
    case 2:
      return CloseSession(c, immediate, false);
    case 5:
    case 6: {
      const Disc& disc = *c.drive.ReadableDisc();
      if (!IsDvdPlusWriteOnce(disc.media)) return sense::kInvalidField;
      return CloseSession(c, immediate, true);
    }
    default:
      return sense::kInvalidField;
  }
}

// FORMAT UNIT (04h): byte 1 bit 4 FmtData, bit 3 CmpList, bits 2-0 format code (1). The
// parameter list (the transfer): a 4-byte header (byte 1 bit 1 IMMED; bytes 2-3 descriptor
// length, 8) and a descriptor (bytes 0-3 blocks; byte 4 bits 7-2 format type; bytes 5-7 a
// type-dependent parameter).
Sense FormatUnit(Command& c) {
  if ((c.Byte(1) & 0x17) != 0x11) return sense::kInvalidField;
  const std::span<const uint8_t> list = c.Parameters(static_cast<uint32_t>(c.data.size()));
  if (list.size() < kFormatListBytes) return sense::kParameterListLength;
  if ((list[2] << 8 | list[3]) != 8) return sense::kInvalidParameter;
  const bool immediate = list[1] & 0x02;
  const uint32_t blocks =
      uint32_t{list[4]} << 24 | uint32_t{list[5]} << 16 | uint32_t{list[6]} << 8 | list[7];
  const uint8_t type = list[8] >> 2;
  const uint32_t parameter = uint32_t{list[9]} << 16 | uint32_t{list[10]} << 8 | list[11];
  return Format(c, immediate, type, blocks, parameter);
}

}  // namespace dorvex::vdrive::handlers
