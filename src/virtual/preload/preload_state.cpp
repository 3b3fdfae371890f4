/*
 * Builds the process's single Preload from the environment and answers its path, status, listing
 * and open requests. Relative paths are made absolute with a folder descriptor, resolved in the
 * virtual tree, and followed through real symbolic links that lead into it. Each virtual
 * descriptor stands on a memfd whose name records its access mode and path, so AdoptLocked can
 * rebuild the OpenFile after exec or when the descriptor arrives from another process. The
 * instance is published only once it is fully built, and fork hooks hold its locks across fork.
 */
#include "virtual/preload/preload_state.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>

#include "virtual/preload/command_filter.h"
#include "virtual/preload/node_io.h"
#include "virtual/preload/real_libc.h"

namespace dorvex::vdrive::preload {

namespace {

// Start stores it with release order and Active loads it with acquire, so a thread that sees the
// pointer also sees the filled-in object.
std::atomic<Preload*> instance{nullptr};

constexpr char kMemfdPrefix[] = "dorvex-vdrive:";
// readlink of /proc/self/fd shows a memfd as "/memfd:" plus its name, and may add kDeletedSuffix.
constexpr char kFdLinkPrefix[] = "/memfd:dorvex-vdrive:";
constexpr char kDeletedSuffix[] = " (deleted)";

void Report(const std::string& text) {
  const std::string line = "dorvex-vdrive: " + text + "\n";
  // A failed or short write is ignored.
  [[maybe_unused]] const ssize_t ignored = real::Write(STDERR_FILENO, line.data(), line.size());
}

// The first SCSI host number the kernel has not given out, so virtual drives never share an
// address with a real device.
int FirstFreeHost() {
  // Gives one past the highest hostN entry: with host0 and host2 present it returns 3. With no
  // folder, or no hostN entries, it returns 0.
  DIR* dir = real::OpenDir("/sys/class/scsi_host");
  if (dir == nullptr) return 0;
  int next = 0;
  while (const dirent64* entry = real::ReadDir64(dir)) {
    if (const auto n = NodeNumber(entry->d_name, "host")) {
      next = std::max(next, static_cast<int>(*n) + 1);
    }
  }
  real::CloseDir(dir);
  return next;
}

std::optional<int> EnvInt(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Only a whole decimal from 0 to 200 counts, so "12x", "-1" and "300" give nothing and the
  // caller's default applies. An overflowing strtol result exceeds 200 and is refused as well.
  if (*end != '\0' || value < 0 || value > 200) return std::nullopt;
  return static_cast<int>(value);
}

double EnvPace() {
  const char* text = std::getenv("DORVEX_VDRIVE_PACE");
  if (text == nullptr || *text == '\0') return 0.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // As --pace: 0, or a finite factor from 0.01 to 1000000; anything else runs unpaced.
  const bool sensible = value == 0.0 || (value >= 0.01 && value <= 1e6);
  return (*end == '\0' && sensible) ? value : 0.0;
}

ino_t InodeOf(const std::string& path) {
  // The low 32 bits of the path's hash with bit 32 set, so the number is never 0 and one path
  // always gets the same number within the process.
  return (std::hash<std::string>{}(path)&0xffffffffu) | 0x100000000u;
}

}  // namespace

Preload* Preload::Active() {
  return instance.load(std::memory_order_acquire);
}

void Preload::Start() {
  // A second call does nothing once an instance has been published.
  if (Active() != nullptr) return;
  const char* list = std::getenv("DORVEX_VDRIVE");
  if (list == nullptr || *list == '\0') return;

  // Never freed: descriptors may be closed and files looked at until the very end of the
  // process, after static objects are gone.
  auto* p = new Preload();
  std::string error;
  // DORVEX_VDRIVE_HOST wins when it is valid. FirstFreeHost still runs in that case, because
  // value_or evaluates its argument before the call.
  const int firstHost = EnvInt("DORVEX_VDRIVE_HOST").value_or(FirstFreeHost());
  if (!ParseDriveList(list, firstHost, p->config_.drives, error) ||
      !p->tree_.Build(p->config_.drives, error)) {
    Report("DORVEX_VDRIVE: " + error);
    // Nothing has been published yet, so the object can be freed. A bad list leaves the library
    // inactive for the whole process.
    delete p;
    return;
  }
  p->config_.rawIo = ParseRawIo(std::getenv("DORVEX_VDRIVE_RAWIO"));
  p->config_.pace = EnvPace();
  // The setting is decided once at start; FromCapabilities asks ProcessHasRawIo only then.
  p->rawIo_ = p->config_.rawIo == RawIo::Allow ||
              (p->config_.rawIo == RawIo::FromCapabilities && ProcessHasRawIo());
  p->startTime_ = std::time(nullptr);
  const int trace = EnvInt("DORVEX_VDRIVE_TRACE").value_or(0);
  for (const DriveConfig& d : p->config_.drives) {
    // Every entry has at least one path, so a drive without a generic number has a block path and
    // a block number from ParseDriveList.
    const std::string name = d.genericNumber ? "sg" + std::to_string(*d.genericNumber)
                                             : "sr" + std::to_string(*d.blockNumber);
    p->slots_.push_back(std::make_unique<DriveSlot>(d.spec, name, p->config_.pace, trace));
  }
  // Runs before publishing, so the inherited descriptors are in the table before any wrapper can
  // see an instance.
  p->AdoptInherited();
  instance.store(p, std::memory_order_release);
  // Registered after publishing, so the hooks find the instance through Active.
  pthread_atfork(&Preload::BeforeFork, &Preload::AfterFork, &Preload::AfterFork);
}

// Locks are taken before fork and given back after it on both sides, so the child never
// inherits a lock another thread of the parent was holding.
void Preload::BeforeFork() {
  Preload* p = Active();
  if (p == nullptr) return;
  // Slot locks first, then the table, then the folders; AfterFork releases them in the reverse
  // order.
  for (auto& slot : p->slots_) slot->Mutex().lock();
  p->files_.Mutex().lock();
  p->dirs_.Mutex().lock();
}

void Preload::AfterFork() {
  Preload* p = Active();
  if (p == nullptr) return;
  p->dirs_.Mutex().unlock();
  p->files_.Mutex().unlock();
  for (auto it = p->slots_.rbegin(); it != p->slots_.rend(); ++it) (*it)->Mutex().unlock();
}

// Virtual descriptors a program was started with (its parent opened them and exec'd) are
// known by the name of their memfd.
void Preload::AdoptInherited() {
  DIR* dir = real::OpenDir("/proc/self/fd");
  if (dir == nullptr) return;
  // The listing's own descriptor shows up in the listing and is skipped.
  const int own = real::DirFd(dir);
  std::lock_guard lock(files_.Mutex());
  while (const dirent64* entry = real::ReadDir64(dir)) {
    // With an empty prefix, each all-digit name is a descriptor number; "." and ".." give nothing.
    const auto fd = NodeNumber(entry->d_name, "");
    if (!fd || static_cast<int>(*fd) == own) continue;
    AdoptLocked(static_cast<int>(*fd));
  }
  real::CloseDir(dir);
}

void Preload::Adopt(int fd) {
  std::lock_guard lock(files_.Mutex());
  AdoptLocked(fd);
}

// A virtual descriptor's memfd is named "dorvex-vdrive:<access mode or d>:<path>"; the other
// open flags that matter (O_NONBLOCK) sit on the memfd's own open file description, which
// travels with it.
void Preload::AdoptLocked(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink does not terminate the text, so only the returned length n is used.
  const ssize_t n = real::ReadLink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return;
  std::string text(target, static_cast<size_t>(n));
  const std::string prefix = kFdLinkPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return;
  text.erase(0, prefix.size());
  const std::string suffix = kDeletedSuffix;
  // "/memfd:dorvex-vdrive:0:/dev/sr0 (deleted)" leaves "0:/dev/sr0", which gives mode '0' and path
  // "/dev/sr0".
  if (text.size() > suffix.size() &&
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
    text.resize(text.size() - suffix.size());
  }
  // Needs a mode character, a colon and at least one character of path.
  if (text.size() < 3 || text[1] != ':') return;
  const char mode = text[0];
  const std::string path = text.substr(2);
  const Entry* e = tree_.Find(path);
  if (e == nullptr) return;
  auto file = std::make_shared<OpenFile>();
  file->path = path;
  // The mode must fit what the tree now holds at that path: 'd' only for a folder, '0' to '2' only
  // for a device. Anything else leaves the descriptor as a real one.
  if (mode == 'd' && e->kind == EntryKind::Dir) {
    file->kind = OpenFile::Kind::Dir;
  } else if (mode >= '0' && mode <= '2' && e->kind == EntryKind::Device) {
    file->drive = e->drive;
    file->node = e->node;
    file->number = e->number;
    file->accessMode = mode - '0';
    // The access mode comes from the name; only O_NONBLOCK is taken from the memfd's flags.
    file->openFlags = file->accessMode | (real::Fcntl(fd, F_GETFL, 0) & O_NONBLOCK);
  } else {
    return;
  }
  // SetLocked also notes the memfd's device and inode, so a later reuse of the number is detected.
  files_.SetLocked(fd, std::move(file));
}

// An absolute path is returned as given. A relative one is joined to the current folder, a virtual
// folder's path, or the path /proc shows for dirfd. The result is not normalized here.
bool Preload::Absolute(int dirfd, const char* path, std::string& out) {
  if (path == nullptr || *path == '\0') return false;
  if (*path == '/') {
    out = path;
    return true;
  }
  if (dirfd == AT_FDCWD) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
    out = cwd;
  } else if (auto file = files_.Get(dirfd); file && file->kind == OpenFile::Kind::Dir) {
    out = file->path;
  } else {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t n = real::ReadLink(link.c_str(), target, sizeof target - 1);
    // A link target without a leading '/' (a socket, a pipe, an anonymous inode) cannot anchor a
    // relative path.
    if (n <= 0 || target[0] != '/') return false;
    out.assign(target, static_cast<size_t>(n));
  }
  out += '/';
  out += path;
  return true;
}

bool Preload::Lookup(int dirfd, const char* path, bool followLast, VirtualTree::Resolved& out) {
  std::string absolute;
  if (path == nullptr) return false;
  // Most absolute paths are told apart by their first component without any work.
  if (*path == '/' && !tree_.MightContain(path)) return followLast && LinkIntoTree(path, out);
  if (!Absolute(dirfd, path, absolute)) return false;
  if (!tree_.MightContain(absolute)) return followLast && LinkIntoTree(absolute, out);
  out = tree_.Resolve(absolute, followLast);
  // Also true for a tree path that fails to resolve, so the caller reports out.error instead of
  // passing the call on.
  return out.entry != nullptr || out.error != 0;
}

// A real symbolic link (a chain of them) whose target is a virtual path leads there, as the
// kernel would follow it to a real node: Wine's dosdevices/d:: -> /dev/sr0 is one.
bool Preload::LinkIntoTree(std::string absolute, VirtualTree::Resolved& out) {
  constexpr int kMaxHops = 40;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    char target[PATH_MAX];
    const ssize_t n = real::ReadLink(absolute.c_str(), target, sizeof target - 1);
    // When readlink fails (the path is not a link), the chain ends outside the tree and the call
    // goes to the C library; so does a chain longer than kMaxHops.
    if (n <= 0) return false;
    std::string next(target, static_cast<size_t>(n));
    // A relative target is taken from the link's own folder: "/home/u/d::" pointing at
    // "../dev/sr0" gives "/home/u/../dev/sr0".
    if (next.front() != '/') next = absolute.substr(0, absolute.rfind('/') + 1) + next;
    if (tree_.MightContain(next)) {
      out = tree_.Resolve(next, true);
      return out.entry != nullptr || out.error != 0;
    }
    absolute = std::move(next);
  }
  return false;
}

void Preload::StatOf(const std::string& path, const Entry& entry, struct stat& out) {
  // A tree folder that is also a folder on disk reports the real status; every other case gets a
  // made-up one.
  if (entry.kind == EntryKind::Dir && real::Stat(path.c_str(), &out) == 0 && S_ISDIR(out.st_mode)) {
    return;
  }
  out = {};
  out.st_ino = InodeOf(path);
  out.st_nlink = 1;
  out.st_blksize = 4096;
  // All three times are the library's start time, so they stay the same from call to call.
  out.st_atime = out.st_mtime = out.st_ctime = startTime_;
  switch (entry.kind) {
    case EntryKind::Dir:
      out.st_mode = S_IFDIR | 0755;
      out.st_nlink = 2;
      out.st_dev = makedev(0, 21);
      break;
    case EntryKind::Link:
      out.st_mode = S_IFLNK | 0777;
      out.st_size = static_cast<off_t>(entry.text.size());
      out.st_dev = makedev(0, 21);
      break;
    case EntryKind::File:
      out.st_mode = S_IFREG | 0444;
      out.st_size = 4096;
      out.st_dev = makedev(0, 21);
      break;
    case EntryKind::Device: {
      const bool block = entry.node == NodeKind::Block;
      out.st_mode = (block ? S_IFBLK : S_IFCHR) | 0660;
      // The device number carries the node's major and its N: /dev/sr1 gives major 11, minor 1.
      out.st_rdev = makedev(block ? kBlockMajor : kGenericMajor, entry.number);
      out.st_dev = makedev(0, 5);
      // The running user owns the virtual nodes: any program that may use the library may
      // use its drives.
      out.st_uid = ::geteuid();
      out.st_gid = ::getegid();
      break;
    }
  }
}

void Preload::StatOf(const OpenFile& file, struct stat& out) {
  if (const Entry* e = tree_.Find(file.path)) {
    StatOf(file.path, *e, out);
    return;
  }
  // An open folder whose path the tree no longer has still reports as a folder, with every other
  // field zero.
  out = {};
  out.st_mode = S_IFDIR | 0755;
}

std::string Preload::FileText(const Entry& entry) {
  // Fixed text needs no drive, so the slot lock is taken only for attributes that ask the drive.
  if (entry.attribute == Attribute::Fixed) return entry.text;
  DriveSlot& slot = Slot(entry.drive);
  std::lock_guard lock(slot.Mutex());
  switch (entry.attribute) {
    case Attribute::Vendor:
      return slot.Vendor() + "\n";
    case Attribute::Model:
      return slot.Model() + "\n";
    case Attribute::Revision:
      return slot.Revision() + "\n";
    case Attribute::Size:
      // BlockSize's value divided by 512; a slot with no drive gives "0".
      return slot.Drive() ? std::to_string(BlockSize(slot) / 512) + "\n" : "0\n";
    case Attribute::Fixed:
      break;
  }
  return entry.text;
}

// Real entries come first, as the C library lists them. A tree child whose name the real folder
// also has is skipped, so the real entry wins. Without a real folder, "." and ".." are made up.
// Each added entry is numbered one past the list's length at that point: after two entries, the
// next gets 3.
std::vector<dirent64> Preload::List(const std::string& path, const Entry& entry, DIR** keepReal) {
  std::vector<dirent64> list;
  std::set<std::string> seen;
  DIR* dir = real::OpenDir(path.c_str());
  if (dir != nullptr) {
    while (const dirent64* e = real::ReadDir64(dir)) {
      list.push_back(*e);
      seen.insert(e->d_name);
    }
  } else {
    list.push_back(MakeDirEntry(".", DT_DIR, path, 1));
    list.push_back(MakeDirEntry("..", DT_DIR, path + "/..", 2));
  }
  for (const std::string& name : entry.children) {
    if (seen.count(name)) continue;
    const std::string child = path == "/" ? "/" + name : path + "/" + name;
    const Entry* e = tree_.Find(child);
    unsigned char type = DT_UNKNOWN;
    if (e != nullptr) {
      switch (e->kind) {
        case EntryKind::Dir:
          type = DT_DIR;
          break;
        case EntryKind::Link:
          type = DT_LNK;
          break;
        case EntryKind::File:
          type = DT_REG;
          break;
        case EntryKind::Device:
          type = e->node == NodeKind::Block ? DT_BLK : DT_CHR;
          break;
      }
    }
    list.push_back(MakeDirEntry(name, type, child, static_cast<long>(list.size()) + 1));
  }
  // With keepReal, the open real folder (or null) is handed to the caller, who then owns it.
  if (keepReal != nullptr) {
    *keepReal = dir;
  } else if (dir != nullptr) {
    real::CloseDir(dir);
  }
  return list;
}

int Preload::NewDescriptor(std::shared_ptr<OpenFile> file, bool closeOnExec) {
  const std::string mode =
      file->kind == OpenFile::Kind::Dir ? "d" : std::to_string(file->accessMode);
  const std::string name = kMemfdPrefix + mode + ":" + file->path;
  // Held across the system call that makes the number, so the number and its table entry appear
  // together to anyone taking the lock.
  std::lock_guard lock(files_.Mutex());
  int fd = ::memfd_create(name.c_str(), closeOnExec ? MFD_CLOEXEC : 0);
  // If memfd_create fails, /dev/null is opened instead. Its link names no path, so such a
  // descriptor is not adopted after exec or when passed on.
  if (fd < 0) fd = real::Open("/dev/null", O_RDWR | (closeOnExec ? O_CLOEXEC : 0), 0);
  if (fd < 0) return -errno;
  files_.SetLocked(fd, std::move(file));
  return fd;
}

int Preload::OpenEntry(const std::string& path, const Entry& entry, int flags) {
  const int access = flags & O_ACCMODE;
  const bool cloexec = flags & O_CLOEXEC;
  // Every tree entry exists, so an exclusive create always fails, whatever the kind.
  if ((flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
  switch (entry.kind) {
    case EntryKind::Link:
      // Reached only when the last link is not to be followed.
      return -ELOOP;
    case EntryKind::Dir: {
      struct stat real {};
      // A folder that exists on disk is left to the C library to open.
      if (real::Stat(path.c_str(), &real) == 0) return kUseReal;
      if (access != O_RDONLY) return -EISDIR;
      auto file = std::make_shared<OpenFile>();
      file->kind = OpenFile::Kind::Dir;
      file->path = path;
      return NewDescriptor(std::move(file), cloexec);
    }
    case EntryKind::File: {
      if (flags & O_DIRECTORY) return -ENOTDIR;
      if (access != O_RDONLY) return -EACCES;
      const std::string text = FileText(entry);
      // The attribute gets a plain memfd holding its text, rewound to the start, and no table
      // entry, so reads and seeks are the kernel's. Its name lacks the "dorvex-vdrive:" prefix, so
      // AdoptLocked never takes it.
      const int fd = ::memfd_create("dorvex-vdrive-attribute", cloexec ? MFD_CLOEXEC : 0);
      if (fd < 0) return -errno;
      if (real::Write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
          real::Lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        real::Close(fd);
        return -error;
      }
      return fd;
    }
    case EntryKind::Device: {
      if (flags & O_DIRECTORY) return -ENOTDIR;
      DriveSlot& slot = Slot(entry.drive);
      {
        // Scoped so the slot lock is released before NewDescriptor takes the table lock.
        std::lock_guard lock(slot.Mutex());
        // A node whose drive cannot be made is one without a device behind it.
        if (slot.Drive() == nullptr) return -ENXIO;
        // An O_PATH descriptor never reaches the driver.
        if (entry.node == NodeKind::Block && !(flags & O_PATH)) {
          if (const int error = CheckBlockOpen(slot, flags)) return error;
        }
      }
      auto file = std::make_shared<OpenFile>();
      file->path = path;
      file->drive = entry.drive;
      file->node = entry.node;
      file->number = entry.number;
      file->accessMode = access;
      // Keeps only the access mode and these status flags; O_CREAT, O_CLOEXEC and the like are not
      // stored.
      file->openFlags = flags & (O_ACCMODE | O_NONBLOCK | O_APPEND | O_NDELAY | O_DIRECT);
      file->pathOnly = (flags & O_PATH) != 0;
      const int fd = NewDescriptor(std::move(file), cloexec);
      // On the memfd too, so that a process the descriptor is passed to sees it.
      if (fd >= 0 && (flags & O_NONBLOCK)) real::Fcntl(fd, F_SETFL, O_NONBLOCK);
      return fd;
    }
  }
  // Reached only for a kind outside the four handled above.
  return -ENOENT;
}

}  // namespace dorvex::vdrive::preload
