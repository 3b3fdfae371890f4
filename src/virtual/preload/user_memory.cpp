#include "virtual/preload/user_memory.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace dorvex::vdrive::preload {

namespace {

constexpr size_t kPage = 4096;
// The kernel's limit on the pieces of a scatter list.
constexpr unsigned kMaxPieces = UIO_MAXIOV;

// One byte of every page of [address, address + size), checked in batches of IOV_MAX:
// a kernel copy stops at the first page it cannot reach.
template <typename Probe>
int ForEachPageBatch(const void* address, size_t size, Probe probe) {
  if (size == 0) return 0;
  if (address == nullptr) return -EFAULT;
  const auto start = reinterpret_cast<uintptr_t>(address);
  if (start + size < start) return -EFAULT;
  const uintptr_t last = start + size - 1;
  constexpr size_t kBatch = 256;
  std::array<iovec, kBatch> remote{};
  std::array<uint8_t, kBatch> bytes{};
  uintptr_t at = start;
  bool done = false;
  while (!done) {
    size_t n = 0;
    while (n < kBatch && !done) {
      remote[n++] = {reinterpret_cast<void*>(at), 1};
      const uintptr_t next = (at & ~uintptr_t{kPage - 1}) + kPage;
      if (next <= at || next > last) {
        done = true;
      } else {
        at = next;
      }
    }
    if (const int error = probe(remote.data(), bytes.data(), n)) return error;
  }
  return 0;
}

// Copies the bytes of `remote` into `bytes` (and back when `writeBack`) through the kernel.
int CopyThroughKernel(iovec* remote, uint8_t* bytes, size_t n, bool writeBack) {
  const pid_t self = getpid();
  iovec local{bytes, n};
  const ssize_t got = process_vm_readv(self, &local, 1, remote, n, 0);
  if (got >= 0) {
    if (static_cast<size_t>(got) != n) return -EFAULT;
    if (!writeBack) return 0;
    const ssize_t put = process_vm_writev(self, &local, 1, remote, n, 0);
    return put == static_cast<ssize_t>(n) ? 0 : -EFAULT;
  }
  if (errno == EFAULT) return -EFAULT;
  // Where the system forbids these calls (some sandboxes), a pipe copies the bytes instead:
  // write() from the program's memory and read() back into it fail with EFAULT alike.
  int pipes[2];
  if (pipe2(pipes, O_CLOEXEC) != 0) return 0;  // cannot tell: let the command try
  int error = 0;
  for (size_t i = 0; i < n && error == 0; ++i) {
    if (write(pipes[1], remote[i].iov_base, 1) != 1) {
      error = -EFAULT;
    } else if (writeBack) {
      if (read(pipes[0], remote[i].iov_base, 1) != 1) error = -EFAULT;
    } else {
      uint8_t byte;
      if (read(pipes[0], &byte, 1) != 1) error = -EFAULT;
    }
  }
  close(pipes[0]);
  close(pipes[1]);
  return error;
}

int CheckData(const void* address, size_t size, bool dataIn, bool dataOut) {
  if (dataIn) return UserWritable(const_cast<void*>(address), size);
  if (dataOut) return UserReadable(address, size);
  return 0;
}

}  // namespace

int UserReadable(const void* address, size_t size) {
  return ForEachPageBatch(address, size, [](iovec* remote, uint8_t* bytes, size_t n) {
    return CopyThroughKernel(remote, bytes, n, false);
  });
}

int UserWritable(void* address, size_t size) {
  return ForEachPageBatch(address, size, [](iovec* remote, uint8_t* bytes, size_t n) {
    return CopyThroughKernel(remote, bytes, n, true);
  });
}

int CheckSgIoMemory(const sg_io_hdr& h, bool dataIn, bool dataOut) {
  if (const int error = UserReadable(h.cmdp, h.cmd_len)) return error;
  if (!dataIn && !dataOut) return 0;
  if (h.iovec_count == 0) return CheckData(h.dxferp, h.dxfer_len, dataIn, dataOut);
  if (h.iovec_count > kMaxPieces) return -EINVAL;
  const size_t arrayBytes = sizeof(sg_iovec_t) * h.iovec_count;
  if (const int error = UserReadable(h.dxferp, arrayBytes)) return error;
  // Copied out first: the program's array may change under us, what we checked is used.
  std::vector<sg_iovec_t> pieces(h.iovec_count);
  std::copy_n(static_cast<const sg_iovec_t*>(h.dxferp), h.iovec_count, pieces.begin());
  size_t left = h.dxfer_len;
  for (const sg_iovec_t& piece : pieces) {
    const size_t n = std::min(piece.iov_len, left);
    if (const int error = CheckData(piece.iov_base, n, dataIn, dataOut)) return error;
    left -= n;
  }
  return 0;
}

int CheckPacketMemory(const cdrom_generic_command& c, bool dataIn, bool dataOut) {
  return CheckData(c.buffer, c.buflen, dataIn, dataOut);
}

}  // namespace dorvex::vdrive::preload
