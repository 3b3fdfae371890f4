#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "drive/transport.h"

struct sg_io_hdr;

namespace dorvex::vdrive::preload {

// The data of a program's command, held in our own buffer: gathered from the program's
// memory before the command and scattered back after a read, through the kernel. The drive
// never touches the program's memory, and the program's scatter list is read once: a thread
// that changes or unmaps it while the command runs gets EFAULT at worst, never a crash.
class UserTransfer {
 public:
  // The data of an SG_IO header: its scatter list (at most UIO_MAXIOV pieces, else -EINVAL;
  // copied once) or its one buffer, cut to dxfer_len. 0 or -errno.
  int FromSgIo(const sg_io_hdr& header);
  // One buffer of the program's.
  void FromBuffer(void* address, size_t size);

  // Before the command: the program's bytes copied in, and for a read the pieces checked
  // writable. 0 or -EFAULT.
  int Begin(TransferDirection direction);
  std::span<uint8_t> Data() { return data_; }
  // After a read: the first `transferred` bytes back into the pieces. 0 or -EFAULT.
  int Finish(size_t transferred) const;

 private:
  std::vector<iovec> pieces_;
  std::vector<uint8_t> data_;
};

}  // namespace dorvex::vdrive::preload
