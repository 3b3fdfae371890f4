/*
 * Keeps the table of virtual descriptors behind one mutex, with an atomic count that lets Get skip
 * the lock while nothing is open. Each lookup compares the descriptor's current real file with the
 * device and inode noted in SetLocked, and erases the entry on a mismatch.
 */
#include "virtual/preload/open_files.h"

#include <sys/stat.h>

#include "virtual/preload/real_libc.h"

namespace dorvex::vdrive::preload {

std::shared_ptr<OpenFile> OpenFiles::Get(int fd) {
  if (!Any() || fd < 0) return nullptr;
  std::lock_guard lock(mutex_);
  return GetLocked(fd);
}

std::shared_ptr<OpenFile> OpenFiles::GetLocked(int fd) {
  const auto it = files_.find(fd);
  if (it == files_.end()) return nullptr;
  struct stat info {};
  if (real::Fstat(fd, &info) != 0 || info.st_dev != it->second->backingDevice ||
      info.st_ino != it->second->backingInode) {
    EraseLocked(fd);
    return nullptr;
  }
  return it->second;
}

void OpenFiles::SetLocked(int fd, std::shared_ptr<OpenFile> file) {
  if (!file) {
    EraseLocked(fd);
    return;
  }
  if (file->backingInode == 0) {
    struct stat info {};
    if (real::Fstat(fd, &info) == 0) {
      file->backingDevice = info.st_dev;
      file->backingInode = info.st_ino;
    }
  }
  files_[fd] = std::move(file);
  // Stored after every change so that Any(), which reads it without the lock, follows the table's
  // size.
  count_.store(files_.size(), std::memory_order_release);
}

void OpenFiles::EraseLocked(int fd) {
  files_.erase(fd);
  count_.store(files_.size(), std::memory_order_release);
}

}  // namespace dorvex::vdrive::preload
