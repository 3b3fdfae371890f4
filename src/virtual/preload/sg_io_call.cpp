// SG_IO and CDROM_SEND_PACKET: a program's command through the node, with the kernel's
// checks and its way of reporting the outcome.
#include <linux/cdrom.h>
#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "virtual/preload/command_filter.h"
#include "virtual/preload/node_io_internal.h"
#include "virtual/preload/user_memory.h"

namespace dorvex::vdrive::preload {

namespace {

constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kDriverSense = 0x08;
constexpr size_t kMinCdb = 6;
constexpr size_t kMaxCdb = 16;
// Transfers larger than this are refused as the queue's limit would refuse them.
constexpr size_t kMaxTransfer = 16u << 20;
// The direction a program gives when it does not know it (not in <scsi/sg.h>).
constexpr int kSgDxferUnknown = -5;

TransferDirection FromSgDirection(int direction, size_t length) {
  if (length == 0) return TransferDirection::None;
  switch (direction) {
    case SG_DXFER_TO_DEV:
      return TransferDirection::Out;
    case SG_DXFER_FROM_DEV:
    case SG_DXFER_TO_FROM_DEV:
    case kSgDxferUnknown:
      return TransferDirection::In;
    default:
      return TransferDirection::None;
  }
}

// The CDB length the kernel gives a packet command, from its opcode group.
size_t PacketCdbLength(uint8_t opcode) {
  constexpr size_t kByGroup[8] = {6, 10, 10, 12, 16, 12, 10, 10};
  return kByGroup[opcode >> 5];
}

}  // namespace

int SendUserCommand(OpenFile& file, const NodeContext& context, std::span<const uint8_t> cdb,
                    TransferDirection direction, std::span<uint8_t> data, DriveSlot::Run& run) {
  // A block node always filters; a generic node only when opened read-only.
  const bool filters = file.node == NodeKind::Block || !file.ForWrite();
  if (filters && !context.rawIo && !CommandAllowed(cdb[0], file.ForWrite())) return -EPERM;
  int error = 0;
  run = context.slot.Execute(cdb, direction, data, error);
  return -error;
}

int SgIo(OpenFile& file, const NodeContext& context, void* arg) {
  if (UserWritable(arg, sizeof(sg_io_hdr_t)) != 0) return -EFAULT;
  auto& h = *static_cast<sg_io_hdr_t*>(arg);
  const bool generic = file.node == NodeKind::Generic;
  if (h.interface_id != 'S') return generic ? -ENOSYS : -EINVAL;
  if (h.cmdp == nullptr || h.cmd_len < kMinCdb || h.cmd_len > kMaxCdb) {
    return generic ? -EMSGSIZE : -EINVAL;
  }
  if (h.dxfer_len > kMaxTransfer) return generic ? -ENOMEM : -EIO;
  // The data: straight in the program's buffer, or gathered from its pieces.
  const TransferDirection direction = FromSgDirection(h.dxfer_direction, h.dxfer_len);
  if (const int error = CheckSgIoMemory(h, direction == TransferDirection::In,
                                        direction == TransferDirection::Out)) {
    return error;
  }
  const std::span<const uint8_t> cdb(h.cmdp, h.cmd_len);
  std::vector<uint8_t> gathered;
  std::span<uint8_t> data;
  const auto* pieces = static_cast<const sg_iovec_t*>(h.dxferp);
  if (direction != TransferDirection::None) {
    if (h.dxferp == nullptr) return -EFAULT;
    if (h.iovec_count > 0) {
      gathered.resize(h.dxfer_len);
      size_t at = 0;
      for (unsigned i = 0; i < h.iovec_count && at < gathered.size(); ++i) {
        const size_t n = std::min(pieces[i].iov_len, gathered.size() - at);
        if (n && pieces[i].iov_base == nullptr) return -EFAULT;
        if (n) std::memcpy(gathered.data() + at, pieces[i].iov_base, n);
        at += n;
      }
      gathered.resize(at);
      data = gathered;
    } else {
      data = std::span<uint8_t>(static_cast<uint8_t*>(h.dxferp), h.dxfer_len);
    }
  }

  DriveSlot::Run run;
  if (const int error = SendUserCommand(file, context, cdb, direction, data, run)) return error;
  const Outcome& o = run.outcome;

  if (!gathered.empty() && direction == TransferDirection::In) {
    size_t at = 0;
    for (unsigned i = 0; i < h.iovec_count && at < o.transferred; ++i) {
      const size_t n = std::min<size_t>(pieces[i].iov_len, o.transferred - at);
      if (n) std::memcpy(pieces[i].iov_base, gathered.data() + at, n);
      at += n;
    }
  }

  h.status = o.status;
  h.masked_status = static_cast<unsigned char>((o.status >> 1) & 0x7f);
  h.msg_status = 0;
  h.host_status = 0;
  h.driver_status = (o.status == kCheckCondition && o.senseLength) ? kDriverSense : 0;
  h.sb_len_wr = 0;
  if (h.driver_status && h.sbp != nullptr && h.mx_sb_len > 0) {
    const size_t n = std::min<size_t>(h.mx_sb_len, o.senseLength);
    if (UserWritable(h.sbp, n) != 0) return -EFAULT;
    std::memcpy(h.sbp, o.sense.data(), n);
    h.sb_len_wr = static_cast<unsigned char>(n);
  }
  h.resid = direction == TransferDirection::None
                ? 0
                : static_cast<int>(h.dxfer_len) - static_cast<int>(o.transferred);
  h.duration = run.durationMs;
  h.info = (h.status || h.host_status || h.driver_status) ? SG_INFO_CHECK : SG_INFO_OK;
  return 0;
}

int SendPacket(OpenFile& file, const NodeContext& context, void* arg) {
  if (UserWritable(arg, sizeof(cdrom_generic_command)) != 0) return -EFAULT;
  auto& cgc = *static_cast<cdrom_generic_command*>(arg);
  TransferDirection direction;
  switch (cgc.data_direction) {
    case CGC_DATA_WRITE:
      direction = TransferDirection::Out;
      break;
    case CGC_DATA_READ:
      direction = TransferDirection::In;
      break;
    case CGC_DATA_NONE:
      direction = TransferDirection::None;
      break;
    default:
      return -EINVAL;
  }
  if (cgc.buflen > kMaxTransfer) return -EIO;
  if (cgc.buflen == 0) direction = TransferDirection::None;
  if (const int error = CheckPacketMemory(cgc, direction == TransferDirection::In,
                                          direction == TransferDirection::Out)) {
    return error;
  }
  const std::span<const uint8_t> cdb(cgc.cmd, PacketCdbLength(cgc.cmd[0]));
  const std::span<uint8_t> data = direction == TransferDirection::None
                                      ? std::span<uint8_t>()
                                      : std::span<uint8_t>(cgc.buffer, cgc.buflen);

  DriveSlot::Run run;
  if (const int error = SendUserCommand(file, context, cdb, direction, data, run)) return error;
  const Outcome& o = run.outcome;
  int result = 0;
  if (o.status != 0) {
    result = -EIO;
    if (cgc.sense != nullptr) {
      if (UserWritable(cgc.sense, sizeof *cgc.sense) != 0) return -EFAULT;
      std::memset(cgc.sense, 0, sizeof *cgc.sense);
      std::memcpy(cgc.sense, o.sense.data(), std::min<size_t>(o.senseLength, sizeof *cgc.sense));
    }
  }
  cgc.stat = result;
  return result;
}

}  // namespace dorvex::vdrive::preload
