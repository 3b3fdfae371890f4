#pragma once

#include <cstdint>
#include <optional>

#include "virtual/command.h"

// The writing model: WRITE(10) at the next writable address of sequential discs (CD-R/RW,
// DVD±R, DVD+R DL, DVD-RW in sequential recording) or anywhere on formatted DVD+RW and
// restricted overwrite DVD-RW, as the write parameters page (05h) says; the drive's buffer
// and laser on the drive's clock; cache flushes, track and session closing, formats.
namespace dorvex::vdrive {

namespace sense {
inline constexpr Sense kFormatInProgress{2, 0x04, 0x04};
inline constexpr Sense kOperationInProgress{2, 0x04, 0x07};
inline constexpr Sense kLongWriteInProgress{2, 0x04, 0x08};
inline constexpr Sense kInvalidWriteAddress{5, 0x21, 0x02};
inline constexpr Sense kWriteWithoutCueSheet{5, 0x2C, 0x00};  // command sequence error
inline constexpr Sense kCannotWriteIncompatible{5, 0x30, 0x05};
inline constexpr Sense kCannotFormatIncompatible{5, 0x30, 0x06};
inline constexpr Sense kWriteProtected{7, 0x27, 0x00};
}  // namespace sense

// The not-ready sense of work the drive is busy with.
Sense WorkSense(WriterWork work);

// Moves writing on to the clock's present: work whose time is up ends (a format sent with the
// immediate bit reaches the disc then). Called before every command.
void SettleWriter(DriveCore& drive);

// The block the laser is writing now, while a track is being written (real or test write);
// nothing when no recording is open. It trails the last WRITE by what the buffer holds.
std::optional<uint32_t> WriteHead(DriveCore& drive);

// The commands' work. Each charges its time to the command (or leaves the drive busy for it
// when sent with the immediate bit) and gives the sense to answer with.
Sense WriteBlocks(Command& c, uint32_t lba, uint32_t blocks);
Sense FlushCache(Command& c, bool immediate);
Sense CloseTrack(Command& c, bool immediate, uint32_t track);
// `finalize`: close the disc whatever the multi-session field says (DVD+R close functions).
Sense CloseSession(Command& c, bool immediate, bool finalize);
// A FORMAT UNIT descriptor: format type, number of blocks, type-dependent parameter.
Sense Format(Command& c, bool immediate, uint8_t type, uint32_t blocks, uint32_t parameter);

}  // namespace dorvex::vdrive
