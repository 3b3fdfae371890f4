#pragma once

#include <cstddef>

struct sg_io_hdr;
struct cdrom_generic_command;

// Whether a program's pointers may be used, found out as the kernel finds it out (by copying,
// which fails with EFAULT) and never by touching the memory: a bad pointer in an ioctl
// structure gives the program EFAULT, as the kernel would, instead of crashing it.
namespace dorvex::vdrive::preload {

// 0 when `size` bytes at `address` can be read (and, for UserWritable, written), -EFAULT
// otherwise. A writable check copies the bytes out and back.
int UserReadable(const void* address, size_t size);
int UserWritable(void* address, size_t size);

// The memory an SG_IO header names, before the command runs: the CDB, the scatter list (at
// most UIO_MAXIOV pieces, else -EINVAL) and its pieces or the data buffer, readable for data
// out and writable for data in. 0 or -errno. The header itself is checked by the caller.
int CheckSgIoMemory(const sg_io_hdr& header, bool dataIn, bool dataOut);

// The buffer of a CDROM_SEND_PACKET, before the command runs. 0 or -EFAULT.
int CheckPacketMemory(const cdrom_generic_command& command, bool dataIn, bool dataOut);

}  // namespace dorvex::vdrive::preload
