// Folder listings: a virtual folder lists the tree's entries, a real folder the tree adds to
// (/dev, /sys/block) lists both.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "virtual/preload/interpose.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

// readdir returns dirent64 records cast to dirent, and readdir_r and ScanListing copy
// sizeof(dirent64) bytes into dirent buffers; both depend on the two layouts being the same.
static_assert(sizeof(struct dirent) == sizeof(struct dirent64), "one layout on this platform");

namespace {

// Returns null when the library is not active, when dir is null, or when dir came from the C
// library; callers then fall through to the real function.
FakeDir* Fake(DIR* dir) {
  Preload* p = Preload::Active();
  return (p != nullptr && dir != nullptr) ? p->Dirs().Find(dir) : nullptr;
}

// The listing is built once at open time, so later readdir calls read a snapshot. List may open
// the real folder behind path into fake->real, which closedir closes. A given fd (from fdopendir)
// becomes owned by the listing.
DIR* OpenListing(Preload& p, const std::string& path, const Entry& entry, int fd = -1) {
  auto* fake = new FakeDir();
  fake->entries = p.List(path, entry, &fake->real);
  fake->path = path;
  fake->fd = fd;
  return p.Dirs().Add(fake);
}

template <typename Entry64>
int ReadDirR(DIR* dir, Entry64* entry, Entry64** result) {
  // errno is cleared first so that the end of the listing (null with errno 0) can be told apart
  // from a failure, and is returned as 0.
  errno = 0;
  const dirent64* next = readdir64(dir);
  if (next == nullptr) {
    *result = nullptr;
    return errno;
  }
  std::memcpy(entry, next, sizeof *next);
  *result = entry;
  return 0;
}

template <typename DirEntry>
using Filter = int (*)(const DirEntry*);
template <typename DirEntry>
using Compare = int (*)(const DirEntry**, const DirEntry**);

// scandir over the interposed listing functions, for virtual folders.
template <typename DirEntry>
int ScanListing(DIR* dir, DirEntry*** names, Filter<DirEntry> filter, Compare<DirEntry> compare) {
  DirEntry** list = nullptr;
  size_t count = 0;
  size_t capacity = 0;
  // Reading goes through the interposed readdir64, so a made-up listing's entries are collected
  // here.
  while (const dirent64* next = readdir64(dir)) {
    const auto* entry = reinterpret_cast<const DirEntry*>(next);
    if (filter != nullptr && filter(entry) == 0) continue;
    if (count == capacity) {
      // Capacity grows 16, 32, 64; if an allocation fails, reading stops and the entries gathered
      // so far are returned.
      capacity = capacity ? capacity * 2 : 16;
      auto* grown = static_cast<DirEntry**>(std::realloc(list, capacity * sizeof *list));
      if (grown == nullptr) break;
      list = grown;
    }
    auto* copy = static_cast<DirEntry*>(std::malloc(sizeof *next));
    if (copy == nullptr) break;
    std::memcpy(copy, next, sizeof *next);
    list[count++] = copy;
  }
  // The DIR from OpenIfVirtual is closed here, which deletes the made-up listing through the
  // interposed closedir.
  closedir(dir);
  if (compare != nullptr && count > 1) {
    // Called with its own argument types; a stable sort keeps equal names in listing order.
    std::stable_sort(list, list + count, [compare](const DirEntry* a, const DirEntry* b) {
      return compare(const_cast<const DirEntry**>(&a), const_cast<const DirEntry**>(&b)) < 0;
    });
  }
  *names = list;
  // The caller frees each entry and the array with free, as with the C library's scandir; list
  // stays null when nothing matched.
  return static_cast<int>(count);
}

// Whether a path is a folder of the tree (so the C library's own scandir would miss
// entries).
DIR* OpenIfVirtual(const char* path) {
  Preload* p = Preload::Active();
  VirtualTree::Resolved where;
  // Paths outside the tree, lookup errors and non-folders give null, so scandir falls through to
  // the C library, which reports those cases itself.
  if (p == nullptr || !p->Lookup(AT_FDCWD, path, true, where)) return nullptr;
  if (where.error || where.entry->kind != EntryKind::Dir) return nullptr;
  return OpenListing(*p, where.path, *where.entry);
}

// glob reads folders through these when the library is active.
void* GlobOpen(const char* path) {
  // These callbacks route glob's folder reads and stats back through the interposed opendir,
  // readdir and stat, so virtual entries take part in pattern matching.
  return opendir(path);
}
struct dirent* GlobRead(void* dir) {
  return readdir(static_cast<DIR*>(dir));
}
struct dirent64* GlobRead64(void* dir) {
  return readdir64(static_cast<DIR*>(dir));
}
void GlobClose(void* dir) {
  closedir(static_cast<DIR*>(dir));
}
int GlobStat(const char* path, struct stat* buffer) {
  return stat(path, buffer);
}
int GlobLstat(const char* path, struct stat* buffer) {
  return lstat(path, buffer);
}
int GlobStat64(const char* path, struct stat64* buffer) {
  return stat64(path, buffer);
}
int GlobLstat64(const char* path, struct stat64* buffer) {
  return lstat64(path, buffer);
}

template <typename Glob>
using GlobFunction = int (*)(const char*, int, int (*)(const char*, int), Glob*);

}  // namespace

DORVEX_EXPORT DIR* opendir(const char* path) {
  if (Preload* p = Preload::Active()) {
    VirtualTree::Resolved where;
    // A false result means the path is outside the tree and goes to the C library; a true result
    // with an error fails with that error.
    if (p->Lookup(AT_FDCWD, path, true, where)) {
      if (where.error) {
        errno = where.error;
        return nullptr;
      }
      if (where.entry->kind != EntryKind::Dir) {
        errno = ENOTDIR;
        return nullptr;
      }
      return OpenListing(*p, where.path, *where.entry);
    }
  }
  return real::OpenDir(path);
}

DORVEX_EXPORT DIR* fdopendir(int fd) {
  if (Preload* p = Preload::Active()) {
    // Only descriptors in the virtual table are handled here. A tree descriptor that is not a
    // folder fails with ENOTDIR, and one whose path no longer resolves fails with ENOENT.
    if (auto file = p->Files().Get(fd)) {
      if (file->kind != OpenFile::Kind::Dir) {
        errno = ENOTDIR;
        return nullptr;
      }
      const Entry* entry = p->Tree().Find(file->path);
      if (entry == nullptr) {
        errno = ENOENT;
        return nullptr;
      }
      // The listing now owns the descriptor, as fdopendir's DIR does.
      return OpenListing(*p, file->path, *entry, fd);
    }
  }
  return real::FdOpenDir(fd);
}

DORVEX_EXPORT struct dirent64* readdir64(DIR* dir) {
  if (FakeDir* fake = Fake(dir)) {
    // At the end this returns null without touching errno, so callers see the end of the listing.
    // The pointer stays valid until closedir, because entries is not changed after open.
    if (fake->next >= fake->entries.size()) return nullptr;
    return &fake->entries[fake->next++];
  }
  return real::ReadDir64(dir);
}

DORVEX_EXPORT struct dirent* readdir(DIR* dir) {
  return reinterpret_cast<struct dirent*>(readdir64(dir));
}

DORVEX_EXPORT int readdir_r(DIR* dir, struct dirent* entry, struct dirent** result) {
  return ReadDirR(dir, entry, result);
}

DORVEX_EXPORT int readdir64_r(DIR* dir, struct dirent64* entry, struct dirent64** result) {
  return ReadDirR(dir, entry, result);
}

DORVEX_EXPORT int closedir(DIR* dir) {
  if (Preload* p = Preload::Active()) {
    if (FakeDir* fake = p->Dirs().Remove(dir)) {
      // Both things the listing holds are closed: the real folder of a mixed listing, and the
      // descriptor owned from fdopendir or dirfd. close is the interposed one, so the virtual
      // table forgets that descriptor.
      if (fake->real != nullptr) real::CloseDir(fake->real);
      if (fake->fd >= 0) close(fake->fd);
      delete fake;
      return 0;
    }
  }
  return real::CloseDir(dir);
}

DORVEX_EXPORT int dirfd(DIR* dir) noexcept {
  if (FakeDir* fake = Fake(dir)) {
    // A listing with a real folder behind it reports that folder's descriptor. A purely virtual
    // listing gets a folder descriptor made on the first call and kept, so repeated calls return
    // the same number.
    if (fake->real != nullptr) return real::DirFd(fake->real);
    if (fake->fd < 0) {
      auto file = std::make_shared<OpenFile>();
      file->kind = OpenFile::Kind::Dir;
      file->path = fake->path;
      fake->fd = Result(Preload::Active()->NewDescriptor(std::move(file), true));
    }
    return fake->fd;
  }
  return real::DirFd(dir);
}

DORVEX_EXPORT void rewinddir(DIR* dir) {
  if (FakeDir* fake = Fake(dir)) {
    fake->next = 0;
    return;
  }
  real::RewindDir(dir);
}

DORVEX_EXPORT long telldir(DIR* dir) noexcept {
  // Positions are plain indexes into entries: after 3 entries are read, telldir returns 3, and
  // seekdir(3) resumes at the fourth.
  if (FakeDir* fake = Fake(dir)) return static_cast<long>(fake->next);
  return real::TellDir(dir);
}

DORVEX_EXPORT void seekdir(DIR* dir, long position) noexcept {
  if (FakeDir* fake = Fake(dir)) {
    // The position is clamped to 0..entries.size(): seekdir(-5) rewinds, and a position past the
    // end makes readdir return null.
    fake->next = std::min(static_cast<size_t>(std::max(position, 0L)), fake->entries.size());
    return;
  }
  real::SeekDir(dir, position);
}

DORVEX_EXPORT int scandir(const char* path, struct dirent*** names,
                          int (*filter)(const struct dirent*),
                          int (*compare)(const struct dirent**, const struct dirent**)) {
  if (DIR* dir = OpenIfVirtual(path)) return ScanListing(dir, names, filter, compare);
  using Function = int (*)(const char*, struct dirent***, decltype(filter), decltype(compare));
  // The next definition in load order is looked up once and kept.
  static const auto next = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "scandir"));
  return next(path, names, filter, compare);
}

DORVEX_EXPORT int scandir64(const char* path, struct dirent64*** names,
                            int (*filter)(const struct dirent64*),
                            int (*compare)(const struct dirent64**, const struct dirent64**)) {
  if (DIR* dir = OpenIfVirtual(path)) return ScanListing(dir, names, filter, compare);
  using Function = int (*)(const char*, struct dirent64***, decltype(filter), decltype(compare));
  static const auto next = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "scandir64"));
  return next(path, names, filter, compare);
}

DORVEX_EXPORT int glob(const char* pattern, int flags, int (*onError)(const char*, int),
                       glob_t* result) noexcept {
  static const auto next = reinterpret_cast<GlobFunction<glob_t>>(::dlsym(RTLD_NEXT, "glob"));
  // Callers that set GLOB_ALTDIRFUNC keep their own callbacks. Otherwise the interposed ones are
  // installed in result, which glob reads only when that flag is set.
  if (Preload::Active() != nullptr && !(flags & GLOB_ALTDIRFUNC)) {
    result->gl_opendir = GlobOpen;
    result->gl_readdir = GlobRead;
    result->gl_closedir = GlobClose;
    result->gl_stat = GlobStat;
    result->gl_lstat = GlobLstat;
    flags |= GLOB_ALTDIRFUNC;
  }
  return next(pattern, flags, onError, result);
}

DORVEX_EXPORT int glob64(const char* pattern, int flags, int (*onError)(const char*, int),
                         glob64_t* result) noexcept {
  static const auto next = reinterpret_cast<GlobFunction<glob64_t>>(::dlsym(RTLD_NEXT, "glob64"));
  if (Preload::Active() != nullptr && !(flags & GLOB_ALTDIRFUNC)) {
    result->gl_opendir = GlobOpen;
    result->gl_readdir = GlobRead64;
    result->gl_closedir = GlobClose;
    result->gl_stat = GlobStat64;
    result->gl_lstat = GlobLstat64;
    flags |= GLOB_ALTDIRFUNC;
  }
  return next(pattern, flags, onError, result);
}
