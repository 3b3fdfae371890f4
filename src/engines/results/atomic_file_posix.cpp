// Writing a result file on Linux: the temporary file made with mkstemp beside the target
// (mode and owner kept), or the target rewritten in place where that cannot keep them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engines/results/atomic_file.h"
#include "system/durable_file.h"

namespace dorvex {

namespace {

// Link hops followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;

// The path a write lands on: symbolic links followed, also to a target that does not exist
// yet. 0 or an errno.
int FollowLinks(std::filesystem::path& path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    target.resize(static_cast<size_t>(n));
    const std::filesystem::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return ELOOP;
}

std::string KindText(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Writes, syncs and closes; 0 or the first errno.
int Finish(int fd, const std::string& text) {
  int error = WriteAll(fd, text);
  if (error == 0) error = SyncFile(fd);
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// A temporary file of ours: ".dorvex-" and mkstemp's six letters or digits.
bool TemporaryName(const char* name) {
  constexpr const char kPrefix[] = ".dorvex-";
  constexpr size_t kPrefixLength = sizeof kPrefix - 1;
  if (std::strncmp(name, kPrefix, kPrefixLength) != 0 || std::strlen(name) != kPrefixLength + 6)
    return false;
  for (const char* c = name + kPrefixLength; *c != '\0'; ++c) {
    const bool alnum =
        (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// Removes the temporary files that writers killed on the way left in `folder`. One is stale
// when nobody holds its lock (the writer that made it has ended, or waits to be reaped: an
// ended process holds no locks) and it is older than a moment, so that a writer between making
// its file and locking it keeps it. Only our own regular files are touched.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  constexpr time_t kYoungest = 10;  // seconds
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (!TemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || now - info.st_mtime < kYoungest) {
      continue;
    }
    const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Still locked: its writer is alive. The lock is kept until the name is gone, so a writer
    // cannot take the file over in between.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dirFd, entry->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

}  // namespace

void PreparedFile::ReleaseLock() {
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
}

PreparedFile::PreparedFile(const std::filesystem::path& file, const std::string& text)
    : shown_(file), target_(file), text_(text) {
  if (const int error = FollowLinks(target_)) {
    Fail(error);
    return;
  }
  struct stat old {};
  existed_ = stat(target_.c_str(), &old) == 0;
  if (existed_ && !S_ISREG(old.st_mode)) {
    Fail(KindText(old.st_mode));
    return;
  }
  if (!existed_ && errno != ENOENT) {
    Fail(errno);
    return;
  }
  // A short name of our own: the chosen name may be as long as the file system allows.
  const std::filesystem::path folder =
      target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
  RemoveStaleTemporaries(folder);
  std::string pattern = folder / ".dorvex-XXXXXX";
  const int fd = mkstemp(pattern.data());
  // Locked at once and for as long as this object lives: the mark of a writer still at work.
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) lockFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  bool inPlace = fd < 0 && existed_ && (errno == EACCES || errno == EPERM);
  if (fd < 0 && !inPlace) {
    Fail(errno);
    return;
  }
  if (fd >= 0) {
    temp_ = pattern;
    // The new file keeps the old one's mode and owner; a new one gets the usual mode.
    fchmod(fd, existed_ ? (old.st_mode & 07777) : NewFileMode());
    if (existed_ && (old.st_nlink > 1 || ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
                                          fchown(fd, old.st_uid, old.st_gid) != 0))) {
      // The owner cannot be kept, or other names share the file: rewrite it where it is.
      inPlace = true;
      close(fd);
      unlink(temp_.c_str());
      temp_.clear();
      ReleaseLock();
    } else if (const int error = Finish(fd, text_)) {
      Fail(error);
      return;
    }
  }
  if (inPlace && access(target_.c_str(), W_OK) != 0) Fail(errno);
}

// Rewrites the target where it is: O_NOFOLLOW|O_NONBLOCK so that a path changed since the
// check is not a FIFO we wait on or a link we follow somewhere else. The old text is not cut
// first: the space for the new one is taken before a byte is written (a full disk then leaves
// the old file whole), the new text goes over the old, and what is left of the old is cut off
// last.
FileResult PreparedFile::CommitInPlace() {
  const int fd = open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Fail(KindText(info.st_mode));
  }
  const auto size = static_cast<off_t>(text_.size());
  if (size > info.st_size) {
    // Systems that cannot reserve space say so; the write then takes its chance.
    const int error = posix_fallocate(fd, 0, size);
    if (error != 0 && error != EOPNOTSUPP && error != ENOSYS && error != EINVAL) {
      close(fd);
      return Fail(error);
    }
  }
  int error = WriteAll(fd, text_);
  if (error == 0 && ftruncate(fd, size) != 0) error = errno;
  if (error == 0) error = SyncFile(fd);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Fail(error);
  committed_ = true;
  return result_;
}

}  // namespace dorvex
