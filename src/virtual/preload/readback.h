#pragma once

// Reading the discs back as the process ends, for a program that burns and never reads
// (DORVEX_VDRIVE_READBACK).
namespace dorvex::vdrive::preload {

// With DORVEX_VDRIVE_READBACK=FILE, writes what each drive this process used reads back
// through READ(10) to FILE (drive 0) or FILE.N, at most DORVEX_VDRIVE_READBACK_SIZE bytes
// (default: the disc's READ CAPACITY), and the drive's own time in seconds to FILE.time.
// Only drives this process sent commands to are read; of the processes of one program (a
// parent and the child it forked to burn) the copy whose clock went furthest is kept.
void ReadBackAtExit();
// The same, before the process replaces its image with exec: the drives do not live on in
// the new program (it starts with fresh ones), so what was burned is read back now.
void ReadBackNow();

}  // namespace dorvex::vdrive::preload
