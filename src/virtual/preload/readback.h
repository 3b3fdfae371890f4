#pragma once

// Reading the discs back as the process ends, for a program that burns and never reads
// (DORVEX_VDRIVE_READBACK).
namespace dorvex::vdrive::preload {

// With DORVEX_VDRIVE_READBACK=FILE, writes what each drive this process used reads back
// through READ(10) to FILE (drive 0) or FILE.N, at most DORVEX_VDRIVE_READBACK_SIZE bytes
// (default: the disc's READ CAPACITY), and the drive's own time in seconds to FILE.time.
void ReadBackAtExit();

}  // namespace dorvex::vdrive::preload
