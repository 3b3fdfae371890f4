#pragma once

#include <sys/uio.h>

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

}  // namespace dorvex::vdrive::preload
