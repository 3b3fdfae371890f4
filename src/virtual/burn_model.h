#pragma once

#include <cstdint>
#include <span>

#include "virtual/command.h"

// What burning programs need of the drive beyond plain writing: reserving a track, the cue
// sheet of a session-at-once CD, blanking rewritable discs, the write buffer's fill, the
// write parameters the drive accepts, and the background format of a DVD+RW.
namespace dorvex::vdrive {

// RESERVE TRACK of `blocks` at the next writable address of a sequential disc.
Sense ReserveTrack(Command& c, uint32_t blocks);

// SEND CUE SHEET: the session about to be written at once; entries of 8 bytes.
Sense SendCueSheet(Command& c, std::span<const uint8_t> sheet);

// Bytes one block of a session-at-once recording takes in WRITE(10), from the cue sheet
// entry the block belongs to (0: the drive makes the block itself).
uint32_t CueBlockBytes(uint8_t dataForm);

// BLANK: type 0 the whole disc, 1 the minimal blank (the table of contents and the first
// track's start). CD-RW and DVD-RW only.
Sense Blank(Command& c, bool immediate, uint8_t type);
// What a blank that has run its time does to the disc.
void ApplyBlank(Disc& disc);

// READ BUFFER CAPACITY: the buffer's size and free room, in bytes or (`blocks`) blocks.
Sense ReadBufferCapacity(Command& c, bool blocks);

// Whether the drive offers this write type and data block type (page 05h bytes 2 and 4):
// no raw writing, no raw or R-W sub-channel blocks, layer jump only for dual-layer DVD-R.
bool WriteModeOffered(const DriveModel& model, uint8_t writeType, uint8_t blockType);

// Whether the drive works on by itself: its buffer still going to the disc, or a flush,
// close, format or blank sent with the immediate bit. A host waiting meanwhile lets that
// time pass for the drive.
bool DriveWorking(DriveCore& drive);

// READ DISC INFORMATION's background format status of a DVD+RW: 0 never formatted, 1 begun
// and stopped, 2 running, 3 complete.
uint8_t BackgroundFormatStatus(DriveCore& drive);
// Starts the background format of a DVD+RW: the disc takes data at once, the format goes on
// while the drive is idle.
void StartBackgroundFormat(DriveCore& drive, double leadInSeconds);
// The host stopped the background format (a close function): what is formatted stays.
void StopBackgroundFormat(DriveCore& drive);
// CLOSE TRACK/SESSION function 0: stops the background format of a DVD+RW.
Sense StopFormatting(Command& c, bool immediate);

}  // namespace dorvex::vdrive
