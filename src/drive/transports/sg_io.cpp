/*
 * Carries one pass-through request over ioctl(SG_IO). The command block and a sense area are
 * copied into local buffers, the header is filled and sent, and it is retried while interrupted.
 * The kernel's status, residue and sense are then copied into the result. Validation comes before
 * any system call, so a refused request reports only EINVAL.
 */
#include "drive/transports/sg_io.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace dorvex {

namespace {

// None, and any value outside the enum, maps to no transfer.
int SgDirection(TransferDirection direction) {
  switch (direction) {
    case TransferDirection::Out:
      return SG_DXFER_TO_DEV;
    case TransferDirection::In:
      return SG_DXFER_FROM_DEV;
    case TransferDirection::None:
      break;
  }
  return SG_DXFER_NONE;
}

}  // namespace

PassThroughResult ExecuteSgIo(LinuxSys& sys, int fd, const PassThroughRequest& request) {
  PassThroughResult result;
  // A zero length counts as no data whatever the direction, so the header then says SG_DXFER_NONE
  // with a null buffer.
  const bool hasData = request.direction != TransferDirection::None && request.length > 0;
  // A request the kernel would misread is refused here rather than sent without its data.
  if (request.cdb.empty() || request.cdb.size() > kMaxCdbLength ||
      (hasData && request.data == nullptr)) {
    result.sysError = EINVAL;
    return result;
  }

  // The kernel reads cmd_len bytes from this zero-filled copy; a 6-byte CDB uses the first 6 of
  // the 16.
  std::array<uint8_t, kMaxCdbLength> cdb{};
  std::copy(request.cdb.begin(), request.cdb.end(), cdb.begin());
  std::array<uint8_t, sizeof result.sense> sense{};

  sg_io_hdr_t header;
  int rc = -EINTR;
  for (int tries = 0; rc == -EINTR && tries < kMaxSgIoInterrupts; ++tries) {
    // Built afresh for every try: an interrupted call may have written parts of it.
    header = sg_io_hdr_t{};
    header.interface_id = 'S';
    header.dxfer_direction = hasData ? SgDirection(request.direction) : SG_DXFER_NONE;
    header.cmd_len = static_cast<unsigned char>(request.cdb.size());
    header.mx_sb_len = static_cast<unsigned char>(sense.size());
    header.dxfer_len = hasData ? request.length : 0;
    header.dxferp = hasData ? request.data : nullptr;
    header.cmdp = cdb.data();
    header.sbp = sense.data();
    header.timeout = request.timeoutMs;
    rc = sys.SgIo(fd, header);
  }
  // After 100 interruptions rc is still -EINTR, so the caller sees EINTR with no SCSI status.
  if (rc < 0) {
    result.sysError = -rc;
    return result;
  }

  // Some low-level drivers fill only the shifted status.
  result.status =
      header.status != 0 ? header.status : static_cast<uint8_t>((header.masked_status & 0x7f) << 1);
  result.hostStatus = header.host_status;
  result.driverStatus = header.driver_status;
  result.resid = header.resid;
  // Only bytes the kernel wrote and the result can hold are copied. An sb_len_wr of 18 gives
  // senseLength 18, and a larger value is capped at the area size.
  const size_t senseLength =
      std::min<size_t>({header.sb_len_wr, header.mx_sb_len, result.sense.size()});
  std::copy_n(sense.begin(), senseLength, result.sense.begin());
  result.senseLength = static_cast<uint8_t>(senseLength);
  return result;
}

}  // namespace dorvex
