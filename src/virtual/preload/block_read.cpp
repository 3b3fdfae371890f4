// The block device side of an sr node: its size and reads of its 2048-byte blocks.
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "virtual/preload/node_io_internal.h"

namespace dorvex::vdrive::preload {

namespace {

constexpr int64_t kBlock = 2048;
// Blocks read by one READ(10), as the block layer splits a large read.
constexpr uint32_t kBlocksPerRead = 64;

}  // namespace

int64_t BlockSize(DriveSlot& slot) {
  // READ CAPACITY (25h): answer bytes 0-3 the last block, 4-7 the block length.
  const uint8_t cdb[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::array<uint8_t, 8> answer{};
  uint32_t got = 0;
  if (KernelCommand(slot, cdb, TransferDirection::In, answer, got) != 0 || got < 8) return 0;
  return (static_cast<int64_t>(Be32(answer.data())) + 1) * kBlock;
}

ssize_t BlockRead(DriveSlot& slot, void* buffer, size_t size, int64_t offset) {
  if (offset < 0) return -EINVAL;
  // A size beyond the disc ends at the disc: offset + size never overflows.
  const int64_t disc = BlockSize(slot);
  const int64_t end = offset >= disc ? disc
                                     : offset + static_cast<int64_t>(std::min<uint64_t>(
                                                    size, static_cast<uint64_t>(disc - offset)));
  if (offset >= end) return 0;

  auto* out = static_cast<uint8_t*>(buffer);
  std::vector<uint8_t> blocks;
  int64_t at = offset;
  while (at < end) {
    const int64_t first = at / kBlock;
    const int64_t last = (end - 1) / kBlock;
    const uint32_t count =
        static_cast<uint32_t>(std::min<int64_t>(last - first + 1, kBlocksPerRead));
    blocks.resize(static_cast<size_t>(count) * kBlock);
    const auto cdb = BlockCdb(0x28, static_cast<uint32_t>(first), count);  // READ(10)
    uint32_t got = 0;
    const int error = KernelCommand(slot, cdb, TransferDirection::In, blocks, got);
    // What the drive delivered before it failed still counts.
    const int64_t wholeBlocks = (got / kBlock) * kBlock;
    const int64_t usable = std::min<int64_t>(first * kBlock + wholeBlocks, end) - at;
    if (usable > 0) {
      std::memcpy(out + (at - offset), blocks.data() + (at - first * kBlock),
                  static_cast<size_t>(usable));
      at += usable;
    }
    if (error != 0 || usable <= 0) {
      if (at > offset) break;
      return error != 0 ? error : -EIO;
    }
  }
  return static_cast<ssize_t>(at - offset);
}

int CheckBlockOpen(DriveSlot& slot, int flags) {
  if (flags & O_NONBLOCK) return 0;
  if ((flags & O_ACCMODE) != O_RDONLY && !BlockWritable(slot)) return -EROFS;
  // TEST UNIT READY (00h).
  const uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
  uint32_t got = 0;
  const int error = KernelCommand(slot, cdb, TransferDirection::None, {}, got);
  return error == -ENOMEDIUM ? error : 0;
}

}  // namespace dorvex::vdrive::preload
