#pragma once

#include <sys/uio.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

// The program's memory, reached as the kernel reaches it: by copying through the kernel
// (process_vm_readv/process_vm_writev on our own process), which fails with EFAULT, and never
// by touching it. A bad pointer in an ioctl structure gives the program EFAULT, as the kernel
// would, instead of crashing it; and what we copied is what we use, whatever another thread of
// the program changes afterwards.
namespace dorvex::vdrive::preload {

// 0 when `size` bytes at `address` can be read (and, for UserWritable, written), -EFAULT
// otherwise. A writable check copies one byte of every page out and back.
int UserReadable(const void* address, size_t size);
int UserWritable(void* address, size_t size);

// Gathers the program's `pieces` into `local` (their total length) or scatters `local` into
// them. 0, -EFAULT when a piece cannot be reached, or -errno when nothing can be copied.
// A scatter that fails may have filled the pieces before the bad one, as the kernel's would.
int GatherFromUser(std::span<const iovec> pieces, std::span<uint8_t> local);
int ScatterToUser(std::span<const iovec> pieces, std::span<const uint8_t> local);

// One piece of `size` bytes each way.
int CopyFromUser(void* to, const void* from, size_t size);
int CopyToUser(void* to, const void* from, size_t size);

// A value of the program's at `at`: written (0), or read, handed to `change` and, when that
// succeeds, written back whole (the result of `change`). -EFAULT when it cannot be read or
// written.
template <typename T>
int PutInUser(void* at, const T& value) {
  return CopyToUser(at, &value, sizeof value) != 0 ? -EFAULT : 0;
}
template <typename T, typename Change>
int ChangeInUser(void* at, Change change) {
  T value{};
  if (CopyFromUser(&value, at, sizeof value) != 0) return -EFAULT;
  const int result = change(value);
  if (result < 0) return result;
  return PutInUser(at, value) != 0 ? -EFAULT : result;
}

}  // namespace dorvex::vdrive::preload
