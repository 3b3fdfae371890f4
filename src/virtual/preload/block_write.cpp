// Writes to the block device side of an sr node: what the CD-ROM layer allows (a disc the
// drive can write anywhere: DVD-RAM, formatted DVD+RW, restricted overwrite DVD-RW, in a
// drive that writes it), sent to the drive as WRITE(10) of whole 2048-byte blocks.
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
constexpr uint32_t kBlocksPerWrite = 32;

// GET CONFIGURATION (46h) with RT 2 for feature 0020h (random writable): present and
// current (descriptor byte 2 bit 0) when the disc in the drive can be written anywhere.
bool RandomWritableNow(DriveSlot& slot) {
  const uint8_t cdb[10] = {0x46, 0x02, 0x00, 0x20, 0, 0, 0, 0, 12, 0};
  std::array<uint8_t, 12> answer{};
  uint32_t got = 0;
  if (KernelCommand(slot, cdb, TransferDirection::In, answer, got) != 0 || got < 12) return false;
  return Be16(answer.data() + 8) == 0x0020 && (answer[10] & 0x01);
}

int WriteBlocks(DriveSlot& slot, uint32_t lba, std::span<uint8_t> data) {
  const auto cdb = BlockCdb(0x2A, lba, static_cast<uint32_t>(data.size() / kBlock));
  uint32_t got = 0;
  return KernelCommand(slot, cdb, TransferDirection::Out, data, got);
}

}  // namespace

bool BlockWritable(DriveSlot& slot) {
  return RandomWritableNow(slot);
}

ssize_t BlockWrite(DriveSlot& slot, const void* buffer, size_t size, int64_t offset) {
  if (offset < 0) return -EINVAL;
  if (size == 0) return 0;
  // A disc the drive cannot write at random: the WRITE would fail, so nothing is taken.
  if (!BlockWritable(slot)) return -EIO;
  const int64_t capacity = BlockSize(slot);
  if (offset >= capacity) return -ENOSPC;
  const int64_t end = std::min<int64_t>(capacity, offset + static_cast<int64_t>(size));
  const auto* in = static_cast<const uint8_t*>(buffer);
  std::vector<uint8_t> blocks;
  int64_t at = offset;
  while (at < end) {
    const int64_t first = at / kBlock;
    const int64_t last = std::min<int64_t>((end - 1) / kBlock, first + kBlocksPerWrite - 1);
    const int64_t chunkStart = first * kBlock;
    const int64_t chunkEnd = (last + 1) * kBlock;
    const int64_t copyEnd = std::min(end, chunkEnd);
    blocks.assign(static_cast<size_t>(chunkEnd - chunkStart), 0);
    // Blocks written in part keep the rest of what they held.
    if (at > chunkStart || copyEnd < chunkEnd) {
      const ssize_t n = BlockRead(slot, blocks.data(), blocks.size(), chunkStart);
      if (n < static_cast<ssize_t>(blocks.size())) return at > offset ? at - offset : -EIO;
    }
    std::memcpy(blocks.data() + (at - chunkStart), in + (at - offset),
                static_cast<size_t>(copyEnd - at));
    if (WriteBlocks(slot, static_cast<uint32_t>(first), blocks) != 0) {
      return at > offset ? at - offset : -EIO;
    }
    at = copyEnd;
  }
  return static_cast<ssize_t>(at - offset);
}

}  // namespace dorvex::vdrive::preload
