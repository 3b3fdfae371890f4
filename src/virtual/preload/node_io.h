#pragma once

#include <sys/types.h>

#include <cstdint>

#include "virtual/preload/drive_slot.h"
#include "virtual/preload/open_files.h"
#include "virtual/preload/preload_config.h"

namespace dorvex::vdrive::preload {

// What a node's ioctls need to know besides the open file: the drive and where it sits.
struct NodeContext {
  DriveSlot& slot;
  const DriveConfig& drive;
  bool rawIo;  // the process may send any command through a filtering node
};

// The ioctl calls of an sg or sr node, as the kernel answers them. Returns the call's
// result (0 or a value) or -errno. The caller holds the slot's lock.
int NodeIoctl(OpenFile& file, const NodeContext& context, unsigned long request, void* arg);

// Reads `size` bytes at byte `offset` of a block node's disc, read in 2048-byte blocks:
// the bytes read (0 at the end of the disc) or -errno. The caller holds the slot's lock.
ssize_t BlockRead(DriveSlot& slot, void* buffer, size_t size, int64_t offset);

// The size in bytes of the disc in a block node (0 without a readable disc).
int64_t BlockSize(DriveSlot& slot);

// Writes `size` bytes at byte `offset` of a block node's disc (whole blocks through
// WRITE(10), blocks written in part read first): the bytes written or -errno (EIO when the
// disc cannot be written at random or the drive refuses, ENOSPC at its end). The caller
// holds the slot's lock.
ssize_t BlockWrite(DriveSlot& slot, const void* buffer, size_t size, int64_t offset);

// Whether the disc in the drive can be written at random through the block node (DVD-RAM,
// DVD+RW, restricted overwrite DVD-RW), as the CD-ROM layer checks before opening it for
// writing.
bool BlockWritable(DriveSlot& slot);

// Checks a block node can be opened with these flags as the CD-ROM layer would: without
// O_NONBLOCK a disc must be in, and writing needs a disc written at random. 0 or -errno.
int CheckBlockOpen(DriveSlot& slot, int flags);

}  // namespace dorvex::vdrive::preload
