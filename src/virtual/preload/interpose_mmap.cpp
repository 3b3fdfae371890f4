// mmap of the virtual nodes: they have no pages to map. The descriptor stands on an empty
// memfd, so a mapping would succeed and its first touch raise SIGBUS; the program is told
// ENODEV instead (EBADF for an O_PATH descriptor, as the kernel says).
#include <dlfcn.h>
#include <sys/mman.h>

#include <atomic>

#include "virtual/preload/interpose.h"
#include "virtual/preload/preload_state.h"

using namespace dorvex::vdrive::preload;

namespace {

using MmapFunction = void* (*)(void*, size_t, int, int, int, off_t);

MmapFunction Next(std::atomic<void*>& cache, const char* name) {
  void* symbol = cache.load(std::memory_order_acquire);
  if (symbol == nullptr) {
    symbol = ::dlsym(RTLD_NEXT, name);
    cache.store(symbol, std::memory_order_release);
  }
  return reinterpret_cast<MmapFunction>(symbol);
}

// 0 when `fd` is not a virtual descriptor, else the error its mapping fails with.
int Refusal(int flags, int fd) {
  if ((flags & MAP_ANONYMOUS) || fd < 0) return 0;
  Preload* p = Preload::Active();
  if (p == nullptr || !p->Files().Any()) return 0;
  const auto file = p->Files().Get(fd);
  if (!file) return 0;
  return file->pathOnly ? EBADF : ENODEV;
}

void* Map(const char* name, std::atomic<void*>& cache, void* address, size_t length, int protection,
          int flags, int fd, off_t offset) {
  if (const int error = Refusal(flags, fd)) {
    errno = error;
    return MAP_FAILED;
  }
  const MmapFunction fn = Next(cache, name);
  if (fn == nullptr) {
    errno = ENOSYS;
    return MAP_FAILED;
  }
  return fn(address, length, protection, flags, fd, offset);
}

}  // namespace

DORVEX_EXPORT void* mmap(void* address, size_t length, int protection, int flags, int fd,
                         off_t offset) noexcept {
  static std::atomic<void*> cache{nullptr};
  return Map("mmap", cache, address, length, protection, flags, fd, offset);
}

DORVEX_EXPORT void* mmap64(void* address, size_t length, int protection, int flags, int fd,
                           off_t offset) noexcept {
  static std::atomic<void*> cache{nullptr};
  return Map("mmap64", cache, address, length, protection, flags, fd, offset);
}
