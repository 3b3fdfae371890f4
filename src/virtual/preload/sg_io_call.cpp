// SG_IO and CDROM_SEND_PACKET: a program's command through the node, with the kernel's
// checks and its way of reporting the outcome.
#include <linux/cdrom.h>
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "virtual/preload/command_filter.h"
#include "virtual/preload/node_io_internal.h"
#include "virtual/preload/user_memory.h"
#include "virtual/preload/user_transfer.h"

namespace dorvex::vdrive::preload {

namespace {

// This is the SCSI CHECK CONDITION status byte, compared against the status the drive reports.
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kDriverSense = 0x08;
// These bounds decide whether an SG_IO header's cmd_len is accepted; a length outside 6 to 16 is
// refused before any CDB bytes are copied.
constexpr size_t kMinCdb = 6;
constexpr size_t kMaxCdb = 16;
// Transfers larger than this are refused as the queue's limit would refuse them.
constexpr size_t kMaxTransfer = 16u << 20;
// The direction a program gives when it does not know it (not in <scsi/sg.h>).
constexpr int kSgDxferUnknown = -5;

// A zero length always means no data phase, whatever direction the program gives. Both-ways and
// unknown directions are treated as a read. Any other value moves no data.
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
  // The length depends only on the top three bits of the opcode. For example, opcode 0x28 shifted
  // right by 5 is 1, which gives a 10-byte CDB.
  constexpr size_t kByGroup[8] = {6, 10, 10, 12, 16, 12, 10, 10};
  return kByGroup[opcode >> 5];
}

}  // namespace

// This is the shared step for SG_IO and CDROM_SEND_PACKET. It returns 0 or a negative errno, and
// fills `run` with the drive's outcome only when the command was actually executed.
int SendUserCommand(OpenFile& file, const NodeContext& context, std::span<const uint8_t> cdb,
                    TransferDirection direction, std::span<uint8_t> data, DriveSlot::Run& run) {
  // A block node always filters; a generic node only when opened read-only.
  const bool filters = file.node == NodeKind::Block || !file.ForWrite();
  // rawIo turns the filter off; otherwise the opcode is checked against what the open mode allows.
  if (filters && !context.rawIo && !CommandAllowed(cdb[0], file.ForWrite())) return -EPERM;
  int error = 0;
  // Execute reports its error as a positive value, so the error is negated to match the kernel's
  // -errno convention.
  run = context.slot.Execute(cdb, direction, data, error);
  return -error;
}

int SgIo(OpenFile& file, const NodeContext& context, void* arg) {
  // The header is read once and written back whole, as the kernel does.
  sg_io_hdr_t h;
  // The header is checked writable before it is copied in, so the final write-back cannot fail
  // partway after the command has run.
  if (UserWritable(arg, sizeof h) != 0 || CopyFromUser(&h, arg, sizeof h) != 0) return -EFAULT;
  const bool generic = file.node == NodeKind::Generic;
  // A generic node and a block node report the same fault with different errno values. The same
  // split applies to the two checks below.
  if (h.interface_id != 'S') return generic ? -ENOSYS : -EINVAL;
  if (h.cmdp == nullptr || h.cmd_len < kMinCdb || h.cmd_len > kMaxCdb) {
    return generic ? -EMSGSIZE : -EINVAL;
  }
  if (h.dxfer_len > kMaxTransfer) return generic ? -ENOMEM : -EIO;
  std::array<uint8_t, kMaxCdb> cdbBytes;
  // Only cmd_len bytes are copied in; the bound check above keeps that within the 16-byte array.
  if (CopyFromUser(cdbBytes.data(), h.cmdp, h.cmd_len) != 0) return -EFAULT;
  const std::span<const uint8_t> cdb(cdbBytes.data(), h.cmd_len);
  // The data: straight from the program's buffer, or gathered from its pieces.
  const TransferDirection direction = FromSgDirection(h.dxfer_direction, h.dxfer_len);
  UserTransfer transfer;
  if (direction != TransferDirection::None) {
    if (const int error = transfer.FromSgIo(h)) return error;
    if (const int error = transfer.Begin(direction)) return error;
  }

  DriveSlot::Run run;
  if (const int error = SendUserCommand(file, context, cdb, direction, transfer.Data(), run)) {
    return error;
  }
  const Outcome& o = run.outcome;
  if (direction == TransferDirection::In) {
    // Only a read scatters data back, and only the bytes the drive reports it transferred.
    if (const int error = transfer.Finish(o.transferred)) return error;
  }

  h.status = o.status;
  // This is the status shifted right by one and masked to seven bits. For example, CHECK CONDITION
  // (0x02) becomes 1.
  h.masked_status = static_cast<unsigned char>((o.status >> 1) & 0x7f);
  h.msg_status = 0;
  h.host_status = 0;
  // Sense data is offered only for CHECK CONDITION with sense present, and that also decides
  // whether any sense is copied below.
  h.driver_status = (o.status == kCheckCondition && o.senseLength) ? kDriverSense : 0;
  h.sb_len_wr = 0;
  if (h.driver_status && h.sbp != nullptr && h.mx_sb_len > 0) {
    // The copy is limited to the program's buffer size. For example, mx_sb_len 8 with 18 bytes of
    // sense copies 8.
    const size_t n = std::min<size_t>(h.mx_sb_len, o.senseLength);
    if (CopyToUser(h.sbp, o.sense.data(), n) != 0) return -EFAULT;
    h.sb_len_wr = static_cast<unsigned char>(n);
  }
  // resid is the count of bytes not transferred. For example, dxfer_len 2048 with 512 transferred
  // gives 1536.
  h.resid = direction == TransferDirection::None
                ? 0
                : static_cast<int>(h.dxfer_len) - static_cast<int>(o.transferred);
  h.duration = run.durationMs;
  h.info = (h.status || h.host_status || h.driver_status) ? SG_INFO_CHECK : SG_INFO_OK;
  return CopyToUser(arg, &h, sizeof h) != 0 ? -EFAULT : 0;
}

int SendPacket(OpenFile& file, const NodeContext& context, void* arg) {
  cdrom_generic_command cgc;
  if (UserWritable(arg, sizeof cgc) != 0 || CopyFromUser(&cgc, arg, sizeof cgc) != 0) {
    return -EFAULT;
  }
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
  // A zero-length buffer moves no data whatever direction it names, so no transfer is prepared for
  // it.
  if (cgc.buflen == 0) direction = TransferDirection::None;
  UserTransfer transfer;
  if (direction != TransferDirection::None) {
    transfer.FromBuffer(cgc.buffer, cgc.buflen);
    if (const int error = transfer.Begin(direction)) return error;
  }
  // The CDB length comes from the opcode, not from the program; the CDB bytes are read from the
  // copied structure.
  const std::span<const uint8_t> cdb(cgc.cmd, PacketCdbLength(cgc.cmd[0]));

  DriveSlot::Run run;
  if (const int error = SendUserCommand(file, context, cdb, direction, transfer.Data(), run)) {
    return error;
  }
  const Outcome& o = run.outcome;
  if (direction == TransferDirection::In) {
    if (const int error = transfer.Finish(o.transferred)) return error;
  }
  int result = 0;
  if (o.status != 0) {
    result = -EIO;
    if (cgc.sense != nullptr) {
      request_sense sense{};
      // The sense structure starts zeroed, so sense shorter than the structure leaves the rest as
      // zero, and longer sense is cut to fit.
      std::memcpy(&sense, o.sense.data(), std::min<size_t>(o.senseLength, sizeof sense));
      if (CopyToUser(cgc.sense, &sense, sizeof sense) != 0) return -EFAULT;
    }
  }
  // Only the stat field is written back; the rest of the program's structure is left as it was.
  void* stat = static_cast<uint8_t*>(arg) + offsetof(cdrom_generic_command, stat);
  return CopyToUser(stat, &result, sizeof result) != 0 ? -EFAULT : result;
}

}  // namespace dorvex::vdrive::preload
