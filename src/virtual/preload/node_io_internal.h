#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "virtual/preload/node_io.h"

namespace dorvex::vdrive::preload {

// A command a program sends through the node: refused with -EPERM when the node filters
// it, else run. 0 when it reached the drive, -errno otherwise.
int SendUserCommand(OpenFile& file, const NodeContext& context, std::span<const uint8_t> cdb,
                    TransferDirection direction, std::span<uint8_t> data, DriveSlot::Run& run);

// A command the CD-ROM layer sends on its own behalf, with its error handling: a unit
// attention is retried, "becoming ready" waited for, no medium is -ENOMEDIUM, an unknown
// opcode -EOPNOTSUPP, any other failure -EIO. 0 on success; `transferred` bytes came in.
int KernelCommand(DriveSlot& slot, std::span<const uint8_t> cdb, TransferDirection direction,
                  std::span<uint8_t> data, uint32_t& transferred);

// SG_IO on either node.
int SgIo(OpenFile& file, const NodeContext& context, void* arg);
// CDROM_SEND_PACKET on a block node.
int SendPacket(OpenFile& file, const NodeContext& context, void* arg);
// The CD-ROM layer's ioctls of a block node; -ENOTTY for any other request.
int CdromIoctl(const NodeContext& context, unsigned long request, void* arg);
// Its control ioctls (tray, lock, speed, capabilities, media change, MCN, sub-channel, last
// written) and the block layer's size ioctls; -ENOTTY for any other request.
int ControlIoctl(DriveSlot& slot, unsigned long request, void* arg);

// A 10-byte CDB of READ(10) or WRITE(10): bytes 2-5 the LBA, bytes 7-8 the blocks.
inline std::array<uint8_t, 10> BlockCdb(uint8_t opcode, uint32_t lba, uint32_t blocks) {
  return {opcode,
          0,
          static_cast<uint8_t>(lba >> 24),
          static_cast<uint8_t>(lba >> 16),
          static_cast<uint8_t>(lba >> 8),
          static_cast<uint8_t>(lba),
          0,
          static_cast<uint8_t>(blocks >> 8),
          static_cast<uint8_t>(blocks),
          0};
}

inline uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline uint32_t Be24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}
inline uint16_t Be16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace dorvex::vdrive::preload
