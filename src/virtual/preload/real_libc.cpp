/*
 * Wraps the C library's own functions so the interposed versions can reach them. Each wrapper
 * resolves its symbol with dlsym(RTLD_NEXT) the first time it is called, keeps the pointer in an
 * atomic that belongs to that wrapper alone, and then forwards its arguments unchanged. If a
 * symbol cannot be found, the process aborts rather than running without that function. Functions
 * that the C library declares with variadic arguments (open, openat, fcntl, ioctl) are called
 * through variadic pointer types, so the last argument is passed the way the library expects to
 * read it.
 */
#include "virtual/preload/real_libc.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace dorvex::vdrive::preload::real {

namespace {

// The next definition of `name` after this library; the process cannot go on without it.
void* Next(const char* name) {
  // RTLD_NEXT skips this library in the search order, so the result is the definition that would
  // have been used if this library had not been loaded.
  void* symbol = ::dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    static const char kMessage[] = "dorvex-vdrive: a C library function is missing\n";
    // The write result is discarded because the process aborts on the next line whatever happens.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::abort();
  }
  return symbol;
}

// Gets the cached pointer, or looks it up and stores it. Two threads racing on the first call may
// both call dlsym, but each stores the same pointer, so the race has no visible effect.
template <typename F>
F Lookup(std::atomic<void*>& cache, const char* name) {
  // Acquire pairs with the release store below, so a thread that sees a non-null pointer can call
  // it straight away.
  void* symbol = cache.load(std::memory_order_acquire);
  if (symbol == nullptr) {
    symbol = Next(name);
    cache.store(symbol, std::memory_order_release);
  }
  return reinterpret_cast<F>(symbol);
}

}  // namespace

// Expands inside each wrapper, so every wrapper gets its own static cache and the symbol is looked
// up once per function, not once per call.
#define DORVEX_REAL(type, name)             \
  static std::atomic<void*> cache{nullptr}; \
  const auto fn = Lookup<type>(cache, name)

int Open(const char* path, int flags, mode_t mode) {
  // open is variadic in the C library, so the mode is always passed, even when flags would leave
  // it unused.
  DORVEX_REAL(int (*)(const char*, int, ...), "open");
  return fn(path, flags, mode);
}
int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
  DORVEX_REAL(int (*)(int, const char*, int, ...), "openat");
  return fn(dirfd, path, flags, mode);
}
int Close(int fd) {
  DORVEX_REAL(int (*)(int), "close");
  return fn(fd);
}
int Dup(int fd) {
  DORVEX_REAL(int (*)(int), "dup");
  return fn(fd);
}
int Dup2(int fd, int target) {
  DORVEX_REAL(int (*)(int, int), "dup2");
  return fn(fd, target);
}
int Dup3(int fd, int target, int flags) {
  DORVEX_REAL(int (*)(int, int, int), "dup3");
  return fn(fd, target, flags);
}
// fcntl's optional argument is passed as a long, which also covers commands that take an int or a
// pointer.
int Fcntl(int fd, int command, long arg) {
  DORVEX_REAL(int (*)(int, int, ...), "fcntl");
  return fn(fd, command, arg);
}
ssize_t Read(int fd, void* buffer, size_t size) {
  DORVEX_REAL(ssize_t(*)(int, void*, size_t), "read");
  return fn(fd, buffer, size);
}
ssize_t Write(int fd, const void* buffer, size_t size) {
  DORVEX_REAL(ssize_t(*)(int, const void*, size_t), "write");
  return fn(fd, buffer, size);
}
ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) {
  DORVEX_REAL(ssize_t(*)(int, void*, size_t, off_t), "pread");
  return fn(fd, buffer, size, offset);
}
off_t Lseek(int fd, off_t offset, int whence) {
  DORVEX_REAL(off_t(*)(int, off_t, int), "lseek");
  return fn(fd, offset, whence);
}
int Ioctl(int fd, unsigned long request, void* arg) {
  // ioctl's argument is passed as one pointer, whatever type the request actually expects.
  DORVEX_REAL(int (*)(int, unsigned long, ...), "ioctl");
  return fn(fd, request, arg);
}
int Stat(const char* path, struct stat* buffer) {
  DORVEX_REAL(int (*)(const char*, struct stat*), "stat");
  return fn(path, buffer);
}
int Lstat(const char* path, struct stat* buffer) {
  DORVEX_REAL(int (*)(const char*, struct stat*), "lstat");
  return fn(path, buffer);
}
int Fstat(int fd, struct stat* buffer) {
  DORVEX_REAL(int (*)(int, struct stat*), "fstat");
  return fn(fd, buffer);
}
int FstatAt(int dirfd, const char* path, struct stat* buffer, int flags) {
  DORVEX_REAL(int (*)(int, const char*, struct stat*, int), "fstatat");
  return fn(dirfd, path, buffer, flags);
}
int Statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* buffer) {
  DORVEX_REAL(int (*)(int, const char*, int, unsigned, struct statx*), "statx");
  return fn(dirfd, path, flags, mask, buffer);
}
int Access(const char* path, int mode) {
  DORVEX_REAL(int (*)(const char*, int), "access");
  return fn(path, mode);
}
int FaccessAt(int dirfd, const char* path, int mode, int flags) {
  DORVEX_REAL(int (*)(int, const char*, int, int), "faccessat");
  return fn(dirfd, path, mode, flags);
}
ssize_t ReadLink(const char* path, char* buffer, size_t size) {
  DORVEX_REAL(ssize_t(*)(const char*, char*, size_t), "readlink");
  return fn(path, buffer, size);
}
ssize_t ReadLinkAt(int dirfd, const char* path, char* buffer, size_t size) {
  DORVEX_REAL(ssize_t(*)(int, const char*, char*, size_t), "readlinkat");
  return fn(dirfd, path, buffer, size);
}
ssize_t RecvMsg(int fd, struct msghdr* message, int flags) {
  DORVEX_REAL(ssize_t(*)(int, struct msghdr*, int), "recvmsg");
  return fn(fd, message, flags);
}
int RecvMmsg(int fd, struct mmsghdr* messages, unsigned count, int flags,
             struct timespec* timeout) {
  DORVEX_REAL(int (*)(int, struct mmsghdr*, unsigned, int, struct timespec*), "recvmmsg");
  return fn(fd, messages, count, flags, timeout);
}
char* RealPath(const char* path, char* resolved) {
  DORVEX_REAL(char* (*)(const char*, char*), "realpath");
  return fn(path, resolved);
}
DIR* OpenDir(const char* path) {
  DORVEX_REAL(DIR * (*)(const char*), "opendir");
  return fn(path);
}
DIR* FdOpenDir(int fd) {
  DORVEX_REAL(DIR * (*)(int), "fdopendir");
  return fn(fd);
}
struct dirent64* ReadDir64(DIR* dir) {
  DORVEX_REAL(struct dirent64 * (*)(DIR*), "readdir64");
  return fn(dir);
}
int CloseDir(DIR* dir) {
  DORVEX_REAL(int (*)(DIR*), "closedir");
  return fn(dir);
}
int DirFd(DIR* dir) {
  DORVEX_REAL(int (*)(DIR*), "dirfd");
  return fn(dir);
}
void RewindDir(DIR* dir) {
  DORVEX_REAL(void (*)(DIR*), "rewinddir");
  fn(dir);
}
long TellDir(DIR* dir) {
  DORVEX_REAL(long (*)(DIR*), "telldir");
  return fn(dir);
}
void SeekDir(DIR* dir, long position) {
  DORVEX_REAL(void (*)(DIR*, long), "seekdir");
  fn(dir, position);
}
FILE* FOpen(const char* path, const char* mode) {
  DORVEX_REAL(FILE * (*)(const char*, const char*), "fopen");
  return fn(path, mode);
}
FILE* FdOpen(int fd, const char* mode) {
  DORVEX_REAL(FILE * (*)(int, const char*), "fdopen");
  return fn(fd, mode);
}

#undef DORVEX_REAL

}  // namespace dorvex::vdrive::preload::real
