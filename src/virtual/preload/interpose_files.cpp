// open, close, dup, fcntl, read and lseek of the virtual nodes (writes:
// interpose_writes.cpp); everything else
// goes to the C library untouched.
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

#include "virtual/preload/interpose.h"
#include "virtual/preload/node_io.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

namespace {

// The library reads its configuration as soon as it is loaded.
__attribute__((constructor)) void StartPreload() {
  // Reading the configuration at load time means the state exists before main runs and before the
  // program opens anything.
  Preload::Start();
}

bool TakesMode(int flags) {
  // O_TMPFILE shares a bit with O_DIRECTORY, so it is tested as a whole mask. open passes a mode
  // only with O_CREAT or O_TMPFILE, and the variadic argument is read only then.
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

int OpenAny(int dirfd, const char* path, int flags, mode_t mode) {
  if (Preload* p = Preload::Active()) {
    VirtualTree::Resolved where;
    // O_NOFOLLOW tells Lookup not to follow a final symbolic link. OpenEntry may answer kUseReal,
    // and then the path goes to the C library as if it were outside the tree.
    if (p->Lookup(dirfd, path, !(flags & O_NOFOLLOW), where)) {
      if (where.error) return Fail(-where.error);
      const int fd = p->OpenEntry(where.path, *where.entry, flags);
      if (fd != Preload::kUseReal) return Result(fd);
    }
  }
  return dirfd == AT_FDCWD ? real::Open(path, flags, mode) : real::OpenAt(dirfd, path, flags, mode);
}

std::shared_ptr<OpenFile> Virtual(int fd) {
  Preload* p = Preload::Active();
  // Any() skips the table lookup on every read, seek and fcntl in a process with no virtual
  // descriptor open.
  return (p != nullptr && p->Files().Any()) ? p->Files().Get(fd) : nullptr;
}

// After a call that made `made` a copy of `fd`, the copy is virtual when `fd` was.
int Copied(Preload& p, int fd, int made) {
  // Callers hold the table's mutex around both the real call and this copy, so no other thread can
  // close or reuse either number in between. A negative result changes nothing, and made == fd
  // (dup2 onto itself) leaves the table as is.
  if (made >= 0 && made != fd) p.Files().SetLocked(made, p.Files().GetLocked(fd));
  return made;
}

ssize_t ReadNode(Preload& p, OpenFile& file, int fd, void* buffer, size_t size, const off_t* at) {
  if (file.pathOnly) return Fail(-EBADF);
  if (file.kind == OpenFile::Kind::Dir) return Fail(-EISDIR);
  // The generic node's read() answers commands queued by write(), which is not offered.
  if (file.node == NodeKind::Generic) return Fail(at ? -ESPIPE : -EAGAIN);
  if (file.accessMode == O_WRONLY) return Fail(-EBADF);
  DriveSlot& slot = p.Slot(file.drive);
  // The position lives in the descriptor itself, so dup and fork share it as they should.
  if (at != nullptr && *at < 0) return Fail(-EINVAL);
  // pread uses the given offset and leaves the descriptor's offset alone. read takes the real
  // descriptor's offset and advances it by the bytes read, so successive reads walk through the
  // device.
  const off_t position = at ? *at : real::Lseek(fd, 0, SEEK_CUR);
  if (position < 0) return -1;
  ssize_t n;
  {
    // The slot's mutex keeps other threads' commands off the drive during the transfer.
    std::lock_guard lock(slot.Mutex());
    n = BlockRead(slot, buffer, size, position);
  }
  if (n > 0 && at == nullptr) real::Lseek(fd, position + n, SEEK_SET);
  return Result(n);
}

off_t SeekNode(Preload& p, OpenFile& file, int fd, off_t offset, int whence) {
  // Folder descriptors seek on the real descriptor; a generic node has no position.
  if (file.kind == OpenFile::Kind::Dir) return real::Lseek(fd, offset, whence);
  if (file.node == NodeKind::Generic) return Fail(-ESPIPE);
  off_t base = 0;
  switch (whence) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = real::Lseek(fd, 0, SEEK_CUR);
      break;
    case SEEK_END: {
      DriveSlot& slot = p.Slot(file.drive);
      std::lock_guard lock(slot.Mutex());
      // SEEK_END counts from BlockSize: with a size of 1000, an offset of -10 gives 990.
      base = BlockSize(slot);
      break;
    }
    default:
      return Fail(-EINVAL);
  }
  off_t target = 0;
  // A negative base (a failed query), an overflowing sum or a target before the start fails with
  // EINVAL. Otherwise the real descriptor's offset is set to the absolute target, which ReadNode
  // later reads back.
  if (base < 0 || __builtin_add_overflow(base, offset, &target) || target < 0) {
    return Fail(-EINVAL);
  }
  return real::Lseek(fd, target, SEEK_SET);
}

int FcntlAny(int fd, int command, long arg) {
  Preload* p = Preload::Active();
  if (p == nullptr) return real::Fcntl(fd, command, arg);
  if (command == F_DUPFD || command == F_DUPFD_CLOEXEC) {
    if (!p->Files().Any()) return real::Fcntl(fd, command, arg);
    std::lock_guard lock(p->Files().Mutex());
    // Copies made through fcntl share the same table entry, under the same lock as dup.
    return Copied(*p, fd, real::Fcntl(fd, command, arg));
  }
  auto file = Virtual(fd);
  if (file && file->kind == OpenFile::Kind::Node) {
    // F_GETFL reports the flags kept for the virtual node, not the real descriptor's. F_SETFL
    // changes only O_NONBLOCK among them, and only when the real call succeeded.
    if (command == F_GETFL) return file->openFlags;
    if (command == F_SETFL) {
      const int result = real::Fcntl(fd, command, arg);
      if (result == 0) {
        file->openFlags &= ~O_NONBLOCK;
        file->openFlags |= static_cast<int>(arg & O_NONBLOCK);
      }
      return result;
    }
  }
  return real::Fcntl(fd, command, arg);
}

}  // namespace

DORVEX_EXPORT int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return OpenAny(AT_FDCWD, path, flags, mode);
}

DORVEX_EXPORT int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return OpenAny(AT_FDCWD, path, flags, mode);
}

DORVEX_EXPORT int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return OpenAny(dirfd, path, flags, mode);
}

DORVEX_EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return OpenAny(dirfd, path, flags, mode);
}

// The checked forms a program built with _FORTIFY_SOURCE calls.
DORVEX_EXPORT int __open_2(const char* path, int flags) {
  return OpenAny(AT_FDCWD, path, flags, 0);
}
DORVEX_EXPORT int __open64_2(const char* path, int flags) {
  return OpenAny(AT_FDCWD, path, flags, 0);
}
DORVEX_EXPORT int __openat_2(int dirfd, const char* path, int flags) {
  return OpenAny(dirfd, path, flags, 0);
}
DORVEX_EXPORT int __openat64_2(int dirfd, const char* path, int flags) {
  return OpenAny(dirfd, path, flags, 0);
}

DORVEX_EXPORT int close(int fd) {
  Preload* p = Preload::Active();
  if (p == nullptr || !p->Files().Any()) return real::Close(fd);
  std::lock_guard lock(p->Files().Mutex());
  // The entry is forgotten under the lock before the real close, so a number the kernel hands out
  // again right afterwards is not mistaken for the old virtual file.
  p->Files().EraseLocked(fd);
  return real::Close(fd);
}

DORVEX_EXPORT int dup(int fd) noexcept {
  Preload* p = Preload::Active();
  if (p == nullptr || !p->Files().Any()) return real::Dup(fd);
  std::lock_guard lock(p->Files().Mutex());
  return Copied(*p, fd, real::Dup(fd));
}

DORVEX_EXPORT int dup2(int fd, int target) noexcept {
  Preload* p = Preload::Active();
  if (p == nullptr || !p->Files().Any()) return real::Dup2(fd, target);
  std::lock_guard lock(p->Files().Mutex());
  return Copied(*p, fd, real::Dup2(fd, target));
}

DORVEX_EXPORT int dup3(int fd, int target, int flags) noexcept {
  Preload* p = Preload::Active();
  if (p == nullptr || !p->Files().Any()) return real::Dup3(fd, target, flags);
  std::lock_guard lock(p->Files().Mutex());
  return Copied(*p, fd, real::Dup3(fd, target, flags));
}

DORVEX_EXPORT int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  // The third argument is read as a long whatever the command; only the commands handled here use
  // it.
  const long arg = va_arg(args, long);
  va_end(args);
  return FcntlAny(fd, command, arg);
}

DORVEX_EXPORT int fcntl64(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  const long arg = va_arg(args, long);
  va_end(args);
  return FcntlAny(fd, command, arg);
}

DORVEX_EXPORT ssize_t read(int fd, void* buffer, size_t size) {
  if (auto file = Virtual(fd))
    return ReadNode(*Preload::Active(), *file, fd, buffer, size, nullptr);
  return real::Read(fd, buffer, size);
}

DORVEX_EXPORT ssize_t __read_chk(int fd, void* buffer, size_t size, size_t) {
  // The checked form's buffer length is ignored, and the read goes through the interposed read.
  return read(fd, buffer, size);
}

DORVEX_EXPORT ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  if (auto file = Virtual(fd))
    return ReadNode(*Preload::Active(), *file, fd, buffer, size, &offset);
  return real::Pread(fd, buffer, size, offset);
}

DORVEX_EXPORT ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset);
}

DORVEX_EXPORT ssize_t __pread_chk(int fd, void* buffer, size_t size, off_t offset, size_t) {
  return pread(fd, buffer, size, offset);
}

DORVEX_EXPORT ssize_t __pread64_chk(int fd, void* buffer, size_t size, off_t offset, size_t) {
  return pread(fd, buffer, size, offset);
}

DORVEX_EXPORT off_t lseek(int fd, off_t offset, int whence) noexcept {
  if (auto file = Virtual(fd)) return SeekNode(*Preload::Active(), *file, fd, offset, whence);
  return real::Lseek(fd, offset, whence);
}

DORVEX_EXPORT off_t lseek64(int fd, off_t offset, int whence) noexcept {
  return lseek(fd, offset, whence);
}
