// Extended attributes: the virtual files have none (file listers ask for ACLs and labels).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/xattr.h>

#include "virtual/preload/interpose.h"
#include "virtual/preload/preload_state.h"

using namespace dorvex::vdrive::preload;

namespace {

using GetFunction = ssize_t (*)(const char*, const char*, void*, size_t);
using ListFunction = ssize_t (*)(const char*, char*, size_t);
using FdGetFunction = ssize_t (*)(int, const char*, void*, size_t);
using FdListFunction = ssize_t (*)(int, char*, size_t);

// Looks the name up on every call. Each wrapper keeps the result in a function-local static, so
// each name is looked up once per process.
template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// 1 for a virtual path, 0 for a real one, -1 with errno for a failed walk.
int IsVirtual(const char* path, bool follow) {
  Preload* p = Preload::Active();
  VirtualTree::Resolved where;
  // follow is true for getxattr and listxattr and false for their l-forms, which stop at a final
  // link.
  if (p == nullptr || !p->Lookup(AT_FDCWD, path, follow, where)) return 0;
  // A failed walk inside the tree is -1 with where.error in errno; the C library is not asked.
  if (where.error) return Fail(-where.error);
  return 1;
}

bool IsVirtualFd(int fd) {
  Preload* p = Preload::Active();
  return p != nullptr && p->Files().Any() && p->Files().Get(fd) != nullptr;
}

}  // namespace

DORVEX_EXPORT ssize_t getxattr(const char* path, const char* name, void* value,
                               size_t size) noexcept {
  // A virtual path has no attribute of any name, so the result is ENODATA. A failed walk returns
  // -1 with errno already set.
  if (const int v = IsVirtual(path, true)) return v < 0 ? -1 : Fail(-ENODATA);
  static const auto next = Next<GetFunction>("getxattr");
  return next(path, name, value, size);
}

DORVEX_EXPORT ssize_t lgetxattr(const char* path, const char* name, void* value,
                                size_t size) noexcept {
  if (const int v = IsVirtual(path, false)) return v < 0 ? -1 : Fail(-ENODATA);
  static const auto next = Next<GetFunction>("lgetxattr");
  return next(path, name, value, size);
}

DORVEX_EXPORT ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  // Descriptors are matched only through the open-file table, never by the path they were opened
  // at.
  if (IsVirtualFd(fd)) return Fail(-ENODATA);
  static const auto next = Next<FdGetFunction>("fgetxattr");
  return next(fd, name, value, size);
}

DORVEX_EXPORT ssize_t listxattr(const char* path, char* list, size_t size) noexcept {
  // Gives an empty list: 0 bytes, with nothing written to list, whatever its size.
  if (const int v = IsVirtual(path, true)) return v < 0 ? -1 : 0;
  static const auto next = Next<ListFunction>("listxattr");
  return next(path, list, size);
}

DORVEX_EXPORT ssize_t llistxattr(const char* path, char* list, size_t size) noexcept {
  if (const int v = IsVirtual(path, false)) return v < 0 ? -1 : 0;
  static const auto next = Next<ListFunction>("llistxattr");
  return next(path, list, size);
}

DORVEX_EXPORT ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
  if (IsVirtualFd(fd)) return 0;
  static const auto next = Next<FdListFunction>("flistxattr");
  return next(fd, list, size);
}
