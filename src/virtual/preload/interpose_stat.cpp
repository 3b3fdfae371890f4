// The stat family and access(): virtual nodes, folders, links and attributes report what
// the kernel would.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>

#include "virtual/preload/interpose.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

// This lets every stat64 buffer be cast to struct stat and be filled below by one memcpy of
// sizeof(struct stat).
static_assert(sizeof(struct stat) == sizeof(struct stat64), "one layout on this platform");

namespace {

// 1 when the path is a virtual one (and `out` filled), 0 when the C library must answer,
// -1 with errno on failure.
int StatPath(int dirfd, const char* path, bool follow, struct stat& out) {
  // A failed walk inside the tree is -1 with where.error in errno, not a fall-through to the C
  // library.
  Preload* p = Preload::Active();
  VirtualTree::Resolved where;
  if (p == nullptr || !p->Lookup(dirfd, path, follow, where)) return 0;
  if (where.error) return Fail(-where.error);
  p->StatOf(where.path, *where.entry, out);
  return 1;
}

int StatFd(int fd, struct stat& out) {
  Preload* p = Preload::Active();
  // Any() is checked before Get, so a process without virtual descriptors skips the lookup.
  if (p == nullptr || !p->Files().Any()) return 0;
  auto file = p->Files().Get(fd);
  if (!file) return 0;
  p->StatOf(*file, out);
  return 1;
}

template <typename Stat>
int StatAny(const char* path, Stat* buffer, bool follow) {
  struct stat s {};
  const int handled = StatPath(AT_FDCWD, path, follow, s);
  if (handled < 0) return -1;
  if (handled == 0) {
    // The C library's stat or lstat, chosen by follow; the cast is the one the static_assert
    // allows.
    return follow ? real::Stat(path, reinterpret_cast<struct stat*>(buffer))
                  : real::Lstat(path, reinterpret_cast<struct stat*>(buffer));
  }
  std::memcpy(buffer, &s, sizeof s);
  return 0;
}

template <typename Stat>
int FstatAny(int fd, Stat* buffer) {
  struct stat s {};
  if (StatFd(fd, s) == 0) return real::Fstat(fd, reinterpret_cast<struct stat*>(buffer));
  std::memcpy(buffer, &s, sizeof s);
  return 0;
}

// fstatat's choice: the descriptor itself with AT_EMPTY_PATH and an empty path, else the
// path from the folder descriptor.
int StatAtAny(int dirfd, const char* path, int flags, struct stat& out) {
  // AT_EMPTY_PATH with "" stats dirfd itself, which may be any descriptor. A non-virtual one
  // returns 0, and the C library answers with the original arguments.
  if (path != nullptr && *path == '\0' && (flags & AT_EMPTY_PATH)) return StatFd(dirfd, out);
  // AT_SYMLINK_NOFOLLOW becomes follow = false. No other flag changes how a virtual path is looked
  // up.
  return StatPath(dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW), out);
}

template <typename Stat>
int FstatAtAny(int dirfd, const char* path, Stat* buffer, int flags) {
  struct stat s {};
  const int handled = StatAtAny(dirfd, path, flags, s);
  if (handled < 0) return -1;
  if (handled == 0) {
    return real::FstatAt(dirfd, path, reinterpret_cast<struct stat*>(buffer), flags);
  }
  std::memcpy(buffer, &s, sizeof s);
  return 0;
}

// Only whole seconds go into the time stamps, so their nanoseconds stay 0. Birth time is left out,
// and stx_mask names only the basic fields, so a caller asking for STATX_BTIME sees it unset.
void ToStatx(const struct stat& s, struct statx& out) {
  out = {};
  out.stx_mask = STATX_BASIC_STATS;
  out.stx_blksize = static_cast<__u32>(s.st_blksize);
  out.stx_nlink = static_cast<__u32>(s.st_nlink);
  out.stx_uid = s.st_uid;
  out.stx_gid = s.st_gid;
  out.stx_mode = static_cast<__u16>(s.st_mode);
  out.stx_ino = s.st_ino;
  out.stx_size = static_cast<__u64>(s.st_size);
  out.stx_blocks = static_cast<__u64>(s.st_blocks);
  out.stx_atime.tv_sec = s.st_atime;
  out.stx_mtime.tv_sec = s.st_mtime;
  out.stx_ctime.tv_sec = s.st_ctime;
  // st_rdev and st_dev are split into the separate major and minor fields that statx uses.
  out.stx_rdev_major = major(s.st_rdev);
  out.stx_rdev_minor = minor(s.st_rdev);
  out.stx_dev_major = major(s.st_dev);
  out.stx_dev_minor = minor(s.st_dev);
}

// What access() says about a virtual entry: nodes read and write, attributes only read,
// folders read and search; nothing runs.
int AccessEntry(const std::string& path, const Entry& entry, int mode) {
  if (entry.kind == EntryKind::Dir) {
    struct stat s {};
    // A folder that also exists on disk gets the C library's answer. One that exists only in the
    // tree allows reading and search but refuses W_OK.
    if (real::Stat(path.c_str(), &s) == 0) return real::Access(path.c_str(), mode);
    return (mode & W_OK) ? Fail(-EACCES) : 0;
  }
  // No non-folder entry is executable.
  if (mode & X_OK) return Fail(-EACCES);
  // File entries refuse writing, while other kinds, Link among them, accept R_OK and W_OK. For
  // example, R_OK | W_OK on a File entry fails with EACCES.
  if (entry.kind == EntryKind::File && (mode & W_OK)) return Fail(-EACCES);
  return 0;
}

int AccessAny(int dirfd, const char* path, int mode, int flags) {
  if (Preload* p = Preload::Active()) {
    VirtualTree::Resolved where;
    // AT_SYMLINK_NOFOLLOW decides whether Lookup follows a final link. AT_EACCESS changes nothing
    // for entries that are only in the tree.
    if (p->Lookup(dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW), where)) {
      if (where.error) return Fail(-where.error);
      return AccessEntry(where.path, *where.entry, mode);
    }
  }
  // Only access() with no flags reaches plain access. euidaccess and eaccess pass AT_EACCESS, so
  // they reach faccessat.
  return dirfd == AT_FDCWD && flags == 0 ? real::Access(path, mode)
                                         : real::FaccessAt(dirfd, path, mode, flags);
}

}  // namespace

DORVEX_EXPORT int stat(const char* path, struct stat* buffer) noexcept {
  return StatAny(path, buffer, true);
}
DORVEX_EXPORT int stat64(const char* path, struct stat64* buffer) noexcept {
  return StatAny(path, buffer, true);
}
DORVEX_EXPORT int lstat(const char* path, struct stat* buffer) noexcept {
  return StatAny(path, buffer, false);
}
DORVEX_EXPORT int lstat64(const char* path, struct stat64* buffer) noexcept {
  return StatAny(path, buffer, false);
}
DORVEX_EXPORT int fstat(int fd, struct stat* buffer) noexcept {
  return FstatAny(fd, buffer);
}
DORVEX_EXPORT int fstat64(int fd, struct stat64* buffer) noexcept {
  return FstatAny(fd, buffer);
}
DORVEX_EXPORT int fstatat(int dirfd, const char* path, struct stat* buffer, int flags) noexcept {
  return FstatAtAny(dirfd, path, buffer, flags);
}
DORVEX_EXPORT int fstatat64(int dirfd, const char* path, struct stat64* buffer,
                            int flags) noexcept {
  return FstatAtAny(dirfd, path, buffer, flags);
}

// The versioned forms older programs were built against.
DORVEX_EXPORT int __xstat(int, const char* path, struct stat* buffer) {
  // The leading version number is ignored; the one layout the static_assert checks serves every
  // version.
  return StatAny(path, buffer, true);
}
DORVEX_EXPORT int __xstat64(int, const char* path, struct stat64* buffer) {
  return StatAny(path, buffer, true);
}
DORVEX_EXPORT int __lxstat(int, const char* path, struct stat* buffer) {
  return StatAny(path, buffer, false);
}
DORVEX_EXPORT int __lxstat64(int, const char* path, struct stat64* buffer) {
  return StatAny(path, buffer, false);
}
DORVEX_EXPORT int __fxstat(int, int fd, struct stat* buffer) {
  return FstatAny(fd, buffer);
}
DORVEX_EXPORT int __fxstat64(int, int fd, struct stat64* buffer) {
  return FstatAny(fd, buffer);
}
DORVEX_EXPORT int __fxstatat(int, int dirfd, const char* path, struct stat* buffer, int flags) {
  return FstatAtAny(dirfd, path, buffer, flags);
}
DORVEX_EXPORT int __fxstatat64(int, int dirfd, const char* path, struct stat64* buffer, int flags) {
  return FstatAtAny(dirfd, path, buffer, flags);
}

// For virtual entries, mask is ignored and the basic fields are always filled. flags are read as
// fstatat reads them (AT_EMPTY_PATH, AT_SYMLINK_NOFOLLOW).
DORVEX_EXPORT int statx(int dirfd, const char* path, int flags, unsigned mask,
                        struct statx* buffer) noexcept {
  struct stat s {};
  const int handled = StatAtAny(dirfd, path, flags, s);
  if (handled < 0) return -1;
  // Anything outside the tree goes to the C library's statx with every argument unchanged.
  if (handled == 0) return real::Statx(dirfd, path, flags, mask, buffer);
  ToStatx(s, *buffer);
  return 0;
}

DORVEX_EXPORT int access(const char* path, int mode) noexcept {
  return AccessAny(AT_FDCWD, path, mode, 0);
}
DORVEX_EXPORT int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
  return AccessAny(dirfd, path, mode, flags);
}
DORVEX_EXPORT int euidaccess(const char* path, int mode) noexcept {
  return AccessAny(AT_FDCWD, path, mode, AT_EACCESS);
}
DORVEX_EXPORT int eaccess(const char* path, int mode) noexcept {
  return AccessAny(AT_FDCWD, path, mode, AT_EACCESS);
}
