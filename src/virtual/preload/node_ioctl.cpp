// The ioctl requests of sg and sr nodes: the SCSI generic driver's own, the SCSI mid
// layer's, and the CD-ROM layer's on block nodes.
#include <linux/cdrom.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "virtual/preload/node_io_internal.h"
#include "virtual/preload/user_memory.h"

namespace dorvex::vdrive::preload {

namespace {

constexpr int kGenericVersion = 30536;  // the sg driver, 3.5.36
constexpr int kBlockVersion = 30527;    // SG_IO of the block layer
constexpr int kOpticalType = 5;
// The most a reserved buffer grows to: the queue's transfer limit.
constexpr int kMaxReserved = 512 * 1024;
constexpr char kHostName[] = "ahci";
// Not in the C library's <scsi/sg.h>.
constexpr unsigned long kSgGetAccessCount = 0x2289;

template <typename T>
int Take(void* arg, T& value) {
  return CopyFromUser(&value, arg, sizeof value) != 0 ? -EFAULT : 0;
}

// Requests both nodes answer: the SCSI mid layer's and the generic driver's settings (per
// open file on sg, per device on sr).
int CommonIoctl(OpenFile& file, const NodeContext& context, unsigned long request, void* arg) {
  const bool generic = file.node == NodeKind::Generic;
  int& timeout = generic ? file.sgTimeout : context.slot.blockTimeout;
  int& reserved = generic ? file.sgReserved : context.slot.blockReserved;
  const int host = context.drive.host;
  switch (request) {
    case SG_IO:
      return SgIo(file, context, arg);
    case SG_GET_VERSION_NUM:
      return PutInUser(arg, generic ? kGenericVersion : kBlockVersion);
    case SG_GET_TIMEOUT:
      return timeout;
    case SG_SET_TIMEOUT: {
      int value = 0;
      if (const int error = Take(arg, value)) return error;
      if (value < 0) return -EIO;
      timeout = value;
      return 0;
    }
    case SG_GET_RESERVED_SIZE:
      return PutInUser(arg, std::min(reserved, kMaxReserved));
    case SG_SET_RESERVED_SIZE: {
      int value = 0;
      if (const int error = Take(arg, value)) return error;
      if (value < 0) return -EINVAL;
      reserved = std::min(value, kMaxReserved);
      return 0;
    }
    case SG_EMULATED_HOST:
      // libata's hosts are emulated SCSI hosts.
      return PutInUser(arg, 1);
    case SCSI_IOCTL_GET_IDLUN: {
      // dev_id: target, LUN << 8, channel << 16, host << 24; then the host's unique id,
      // which libata numbers from 1 with its ports.
      const std::array<int, 2> idlun{(host & 0xff) << 24, host + 1};
      return PutInUser(arg, idlun);
    }
    case SCSI_IOCTL_GET_BUS_NUMBER:
      return PutInUser(arg, host);
    case SCSI_IOCTL_PROBE_HOST: {
      // In: the buffer length as an int at its start. Out: the host's name; returns 1.
      unsigned length = 0;
      if (const int error = Take(arg, length)) return error;
      const size_t n = std::min<size_t>(length, sizeof kHostName);
      if (n == 0) return 1;
      char name[sizeof kHostName] = {};
      std::memcpy(name, kHostName, n - 1);
      return CopyToUser(arg, name, n) != 0 ? -EFAULT : 1;
    }
    default:
      return -ENOTTY;
  }
}

// The generic driver's own requests.
int GenericIoctl(OpenFile& file, const NodeContext& context, unsigned long request, void* arg) {
  switch (request) {
    case SG_GET_SCSI_ID: {
      sg_scsi_id id{};
      id.host_no = context.drive.host;
      id.scsi_type = kOpticalType;
      id.h_cmd_per_lun = 1;
      id.d_queue_depth = 1;
      return PutInUser(arg, id);
    }
    case SG_GET_LOW_DMA:
    case SG_GET_NUM_WAITING:
    case kSgGetAccessCount:
      return PutInUser(arg, request == kSgGetAccessCount ? 1 : 0);
    case SG_GET_PACK_ID:
      return PutInUser(arg, -1);
    case SG_GET_SG_TABLESIZE:
      return PutInUser(arg, 128);
    case SG_GET_COMMAND_Q:
      return PutInUser(arg, file.commandQueue ? 1 : 0);
    case SG_GET_KEEP_ORPHAN:
      return PutInUser(arg, file.keepOrphan ? 1 : 0);
    case SG_SET_COMMAND_Q:
    case SG_SET_KEEP_ORPHAN:
    case SG_SET_FORCE_PACK_ID:
    case SG_SET_DEBUG:
    case SG_SET_FORCE_LOW_DMA:
    case SG_NEXT_CMD_LEN: {
      int value = 0;
      if (const int error = Take(arg, value)) return error;
      if (request == SG_SET_COMMAND_Q) file.commandQueue = value != 0;
      if (request == SG_SET_KEEP_ORPHAN) file.keepOrphan = value != 0;
      if (request == SG_SET_FORCE_PACK_ID) file.forcePackId = value != 0;
      return 0;
    }
    case SG_SCSI_RESET:
      return 0;
    default:
      return CommonIoctl(file, context, request, arg);
  }
}

int BlockIoctl(OpenFile& file, const NodeContext& context, unsigned long request, void* arg) {
  if (request == CDROM_SEND_PACKET) return SendPacket(file, context, arg);
  const int result = CommonIoctl(file, context, request, arg);
  if (result != -ENOTTY) return result;
  return CdromIoctl(context, request, arg);
}

}  // namespace

int NodeIoctl(OpenFile& file, const NodeContext& context, unsigned long request, void* arg) {
  return file.node == NodeKind::Generic ? GenericIoctl(file, context, request, arg)
                                        : BlockIoctl(file, context, request, arg);
}

}  // namespace dorvex::vdrive::preload
