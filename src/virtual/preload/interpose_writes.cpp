// write, pwrite and the vector forms (writev, pwritev, readv, preadv) of the virtual nodes,
// answered as the kernel answers them: a block node opened for writing writes a disc the
// drive can write at random; every other write fails with the kernel's errno, so no program
// is told data was written that never reached the disc.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "virtual/preload/interpose.h"
#include "virtual/preload/node_io.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

namespace {

// Gives the next definition of name after this library, cached in `cache`. A null result is not
// remembered, so it is looked up again on each call. Two threads may look it up at once, and each
// stores what it found.
template <typename F>
F Next(std::atomic<void*>& cache, const char* name) {
  void* symbol = cache.load(std::memory_order_acquire);
  if (symbol == nullptr) {
    symbol = ::dlsym(RTLD_NEXT, name);
    cache.store(symbol, std::memory_order_release);
  }
  return reinterpret_cast<F>(symbol);
}

// Each expansion declares its own static cache, so each wrapper has its own, and a missing symbol
// fails the call with ENOSYS. It can only open a function whose return type Fail's result converts
// to.
#define DORVEX_NEXT(type, name)             \
  static std::atomic<void*> cache{nullptr}; \
  const auto fn = Next<type>(cache, name);  \
  if (fn == nullptr) return Fail(-ENOSYS)

// Gives the open virtual file of fd, or null. Any() skips the table lookup when no virtual
// descriptor is open.
std::shared_ptr<OpenFile> Virtual(int fd) {
  Preload* p = Preload::Active();
  return (p != nullptr && p->Files().Any()) ? p->Files().Get(fd) : nullptr;
}

// Why a write to the descriptor cannot happen at all, or 0. `positioned`: pwrite/pwritev.
int WriteRefusal(const OpenFile& file, bool positioned) {
  if (file.pathOnly) return -EBADF;
  // A folder is never open for writing.
  if (file.kind == OpenFile::Kind::Dir) return -EBADF;
  // The generic node cannot seek, and its write() takes an sg_io_hdr queueing interface
  // this library does not offer: a command is sent with SG_IO.
  if (file.node == NodeKind::Generic) return positioned ? -ESPIPE : -EINVAL;
  // Checked last, so a generic node reports its own errno even when opened read-only.
  if (!file.ForWrite()) return -EBADF;
  return 0;
}

ssize_t WriteNode(int fd, OpenFile& file, const void* buffer, size_t size, const off_t* at) {
  // Refusals come before the position is read, so a refused write leaves the offset alone.
  if (const int refusal = WriteRefusal(file, at != nullptr)) return Fail(refusal);
  // Virtual(fd) found this file, so a preload is active and this dereference holds.
  Preload& p = *Preload::Active();
  DriveSlot& slot = p.Slot(file.drive);
  // The position lives in the descriptor itself, so dup and fork share it.
  const off_t position = at ? *at : real::Lseek(fd, 0, SEEK_CUR);
  // A failed lseek returns -1 with its errno untouched.
  if (position < 0) return -1;
  ssize_t n;
  {
    std::lock_guard lock(slot.Mutex());
    // The write runs under the slot's lock, as BlockWrite requires. With no drive in the slot, it
    // is ENXIO.
    n = slot.Drive() == nullptr ? -ENXIO : BlockWrite(slot, buffer, size, position);
  }
  // Only write and writev move the offset, and only by the bytes written: from 4096, a 2048-byte
  // write leaves it at 6144. pwrite and a failed write leave it unchanged.
  if (n > 0 && at == nullptr) real::Lseek(fd, position + n, SEEK_SET);
  return Result(n);
}

// Copies the buffers into one so the drive gets a single write: lengths 2048, 0 and 2048 give a
// total of 4096. The base of an empty buffer is never read.
std::vector<char> Gather(const iovec* vector, int count, size_t& total) {
  total = 0;
  for (int i = 0; i < count; ++i) total += vector[i].iov_len;
  std::vector<char> all(total);
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (vector[i].iov_len == 0) continue;
    std::copy_n(static_cast<const char*>(vector[i].iov_base), vector[i].iov_len, all.data() + at);
    at += vector[i].iov_len;
  }
  return all;
}

// Fills the buffers in order with the first `got` bytes. With got 3000 and two 2048-byte buffers,
// the first gets 2048, the second 952, and any later ones nothing.
void Scatter(const std::vector<char>& all, size_t got, const iovec* vector, int count) {
  size_t at = 0;
  for (int i = 0; i < count && at < got; ++i) {
    const size_t n = std::min(vector[i].iov_len, got - at);
    if (n) std::copy_n(all.data() + at, n, static_cast<char*>(vector[i].iov_base));
    at += n;
  }
}

ssize_t WritevNode(int fd, OpenFile& file, const iovec* vector, int count, const off_t* at) {
  // The refusal comes before the count checks, so a descriptor not open for writing fails with
  // EBADF whatever the vector holds.
  if (const int refusal = WriteRefusal(file, at != nullptr)) return Fail(refusal);
  // Counts outside 0..IOV_MAX fail with EINVAL, as the kernel's writev does.
  if (count < 0 || count > IOV_MAX) return Fail(-EINVAL);
  if (count > 0 && vector == nullptr) return Fail(-EFAULT);
  size_t total = 0;
  const std::vector<char> all = Gather(vector, count, total);
  return WriteNode(fd, file, all.data(), total, at);
}

// Does one read or pread of the summed length into a bounce buffer, then scatters it. A short read
// fills only the leading buffers, and an error or 0 leaves all of them untouched.
ssize_t ReadvNode(int fd, const iovec* vector, int count, const off_t* at) {
  if (count < 0 || count > IOV_MAX) return Fail(-EINVAL);
  if (count > 0 && vector == nullptr) return Fail(-EFAULT);
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += vector[i].iov_len;
  std::vector<char> all(total);
  const ssize_t got = at ? pread(fd, all.data(), total, *at) : read(fd, all.data(), total);
  if (got > 0) Scatter(all, static_cast<size_t>(got), vector, count);
  return got;
}

}  // namespace

DORVEX_EXPORT ssize_t write(int fd, const void* buffer, size_t size) {
  if (auto file = Virtual(fd)) return WriteNode(fd, *file, buffer, size, nullptr);
  // Non-virtual descriptors go straight to the C library's write.
  return real::Write(fd, buffer, size);
}

DORVEX_EXPORT ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  if (auto file = Virtual(fd)) return WriteNode(fd, *file, buffer, size, &offset);
  DORVEX_NEXT(ssize_t(*)(int, const void*, size_t, off_t), "pwrite");
  return fn(fd, buffer, size, offset);
}

DORVEX_EXPORT ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
  if (auto file = Virtual(fd)) return WriteNode(fd, *file, buffer, size, &offset);
  DORVEX_NEXT(ssize_t(*)(int, const void*, size_t, off_t), "pwrite64");
  return fn(fd, buffer, size, offset);
}

DORVEX_EXPORT ssize_t writev(int fd, const iovec* vector, int count) {
  if (auto file = Virtual(fd)) return WritevNode(fd, *file, vector, count, nullptr);
  DORVEX_NEXT(ssize_t(*)(int, const iovec*, int), "writev");
  return fn(fd, vector, count);
}

DORVEX_EXPORT ssize_t pwritev(int fd, const iovec* vector, int count, off_t offset) {
  if (auto file = Virtual(fd)) return WritevNode(fd, *file, vector, count, &offset);
  DORVEX_NEXT(ssize_t(*)(int, const iovec*, int, off_t), "pwritev");
  return fn(fd, vector, count, offset);
}

DORVEX_EXPORT ssize_t pwritev64(int fd, const iovec* vector, int count, off_t offset) {
  if (auto file = Virtual(fd)) return WritevNode(fd, *file, vector, count, &offset);
  DORVEX_NEXT(ssize_t(*)(int, const iovec*, int, off_t), "pwritev64");
  return fn(fd, vector, count, offset);
}

DORVEX_EXPORT ssize_t pwritev2(int fd, const iovec* vector, int count, off_t offset, int flags) {
  if (auto file = Virtual(fd)) {
    // An offset of -1 means the current position, as with write, so the offset moves afterwards.
    // flags are not used for virtual nodes.
    if (offset == -1) return WritevNode(fd, *file, vector, count, nullptr);
    return WritevNode(fd, *file, vector, count, &offset);
  }
  DORVEX_NEXT(ssize_t(*)(int, const iovec*, int, off_t, int), "pwritev2");
  return fn(fd, vector, count, offset, flags);
}

DORVEX_EXPORT ssize_t pwritev64v2(int fd, const iovec* vector, int count, off_t offset, int flags) {
  // Forwarded to pwritev2 with the same arguments.
  return pwritev2(fd, vector, count, offset, flags);
}

DORVEX_EXPORT ssize_t readv(int fd, const iovec* vector, int count) {
  // Only whether fd is virtual matters; the bytes come back through read or pread on the same
  // descriptor.
  if (Virtual(fd)) return ReadvNode(fd, vector, count, nullptr);
  DORVEX_NEXT(ssize_t(*)(int, const iovec*, int), "readv");
  return fn(fd, vector, count);
}

DORVEX_EXPORT ssize_t preadv(int fd, const iovec* vector, int count, off_t offset) {
  if (Virtual(fd)) return ReadvNode(fd, vector, count, &offset);
  DORVEX_NEXT(ssize_t(*)(int, const iovec*, int, off_t), "preadv");
  return fn(fd, vector, count, offset);
}

DORVEX_EXPORT ssize_t preadv64(int fd, const iovec* vector, int count, off_t offset) {
  return preadv(fd, vector, count, offset);
}
