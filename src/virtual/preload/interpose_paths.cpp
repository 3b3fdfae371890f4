// realpath, readlink and fopen over the tree's links and attribute files.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "virtual/preload/interpose.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

namespace {

// Lookup follows links (true) from the working folder. A path outside the tree, or no active
// preload, goes to the C library's realpath unchanged.
char* RealPathAny(const char* path, char* resolved) {
  Preload* p = Preload::Active();
  VirtualTree::Resolved where;
  if (p == nullptr || !p->Lookup(AT_FDCWD, path, true, where)) {
    return real::RealPath(path, resolved);
  }
  if (where.error) {
    errno = where.error;
    return nullptr;
  }
  // The caller's buffer holds PATH_MAX bytes, terminator included. With PATH_MAX 4096, a
  // 4095-character path fits and a 4096-character one fails with ENAMETOOLONG.
  if (where.path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  // Without a buffer, the copy is the caller's to free(), as with realpath.
  if (resolved == nullptr) return ::strdup(where.path.c_str());
  std::memcpy(resolved, where.path.c_str(), where.path.size() + 1);
  return resolved;
}

// "/proc/self/fd/N" (or the process's own number) of a virtual descriptor names the node
// it was opened at.
bool DescriptorLink(Preload& p, const char* path, std::string& target) {
  // With no virtual descriptor open, no fd link can name one.
  if (!p.Files().Any()) return false;
  std::string_view text(path);
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (std::string_view prefix : {std::string_view("/proc/self/fd/"), std::string_view(own),
                                  std::string_view("/proc/thread-self/fd/")}) {
    if (text.substr(0, prefix.size()) != prefix) continue;
    const auto fd = NodeNumber(text.substr(prefix.size()), "");
    // A number NodeNumber cannot read, or a path below the link such as /proc/self/fd/5/x, is not
    // a descriptor link. The first matching prefix decides; the others are not tried.
    if (!fd || text.substr(prefix.size()).find('/') != std::string_view::npos) return false;
    auto file = p.Files().Get(static_cast<int>(*fd));
    if (!file) return false;
    target = file->path;
    return true;
  }
  return false;
}

ssize_t ReadLinkAny(int dirfd, const char* path, char* buffer, size_t size) {
  if (Preload* p = Preload::Active()) {
    std::string target;
    VirtualTree::Resolved where;
    // Descriptor links are checked before the tree. Lookup is told not to follow, since readlink
    // reads the last link itself.
    bool found = path != nullptr && DescriptorLink(*p, path, target);
    if (!found && p->Lookup(dirfd, path, false, where)) {
      if (where.error) return Fail(-where.error);
      // Any entry but a link fails with EINVAL, as the kernel's readlink does.
      if (where.entry->kind != EntryKind::Link) return Fail(-EINVAL);
      target = where.entry->text;
      found = true;
    }
    if (found) {
      // As with readlink, the target is cut to the buffer with no terminator: size 4 and target
      // "abcdef" copy "abcd" and return 4.
      const size_t n = std::min(size, target.size());
      std::memcpy(buffer, target.data(), n);
      return static_cast<ssize_t>(n);
    }
  }
  return dirfd == AT_FDCWD ? real::ReadLink(path, buffer, size)
                           : real::ReadLinkAt(dirfd, path, buffer, size);
}

// open() flags for an fopen mode ("r", "w+", "re", ...).
int FlagsOf(const char* mode) {
  // The first character picks the base flags, and '+' swaps only the access mode for O_RDWR, so
  // "a+e" gives O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC. Other letters such as 'b' are ignored.
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      return -1;
  }
  for (const char* c = mode + 1; *c; ++c) {
    if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (*c == 'e') flags |= O_CLOEXEC;
    if (*c == 'x') flags |= O_EXCL;
  }
  return flags;
}

FILE* FOpenAny(const char* path, const char* mode) {
  Preload* p = Preload::Active();
  VirtualTree::Resolved where;
  if (p == nullptr || mode == nullptr || !p->Lookup(AT_FDCWD, path, true, where)) {
    return real::FOpen(path, mode);
  }
  if (where.error) {
    errno = where.error;
    return nullptr;
  }
  const int flags = FlagsOf(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  // The entry was found in the tree, so O_CREAT is dropped before OpenEntry; O_TRUNC, O_EXCL and
  // the rest pass through.
  const int fd = p->OpenEntry(where.path, *where.entry, flags & ~O_CREAT);
  // kUseReal sends the call back to the C library's fopen with the original path and mode.
  if (fd == Preload::kUseReal) return real::FOpen(path, mode);
  if (fd < 0) {
    errno = -fd;
    return nullptr;
  }
  FILE* file = real::FdOpen(fd, mode);
  if (file == nullptr) {
    // fdopen's errno is kept across close, and the descriptor is closed so a failed fopen leaves
    // none open.
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace

DORVEX_EXPORT char* realpath(const char* path, char* resolved) noexcept {
  return RealPathAny(path, resolved);
}

// The checked form's buffer length is ignored; the copy is bounded by PATH_MAX as in realpath.
DORVEX_EXPORT char* __realpath_chk(const char* path, char* resolved, size_t) noexcept {
  return RealPathAny(path, resolved);
}

DORVEX_EXPORT char* canonicalize_file_name(const char* path) noexcept {
  return RealPathAny(path, nullptr);
}

DORVEX_EXPORT ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
  return ReadLinkAny(AT_FDCWD, path, buffer, size);
}

DORVEX_EXPORT ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size) noexcept {
  return ReadLinkAny(dirfd, path, buffer, size);
}

// The checked forms drop their buffer length, so the copy is bounded by size alone.
DORVEX_EXPORT ssize_t __readlink_chk(const char* path, char* buffer, size_t size, size_t) noexcept {
  return ReadLinkAny(AT_FDCWD, path, buffer, size);
}

DORVEX_EXPORT ssize_t __readlinkat_chk(int dirfd, const char* path, char* buffer, size_t size,
                                       size_t) noexcept {
  return ReadLinkAny(dirfd, path, buffer, size);
}

DORVEX_EXPORT FILE* fopen(const char* path, const char* mode) {
  return FOpenAny(path, mode);
}

DORVEX_EXPORT FILE* fopen64(const char* path, const char* mode) {
  return FOpenAny(path, mode);
}
