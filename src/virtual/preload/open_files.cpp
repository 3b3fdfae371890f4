#include "virtual/preload/open_files.h"

namespace dorvex::vdrive::preload {

std::shared_ptr<OpenFile> OpenFiles::Get(int fd) {
  if (!Any() || fd < 0) return nullptr;
  std::lock_guard lock(mutex_);
  return GetLocked(fd);
}

std::shared_ptr<OpenFile> OpenFiles::GetLocked(int fd) {
  const auto it = files_.find(fd);
  return it == files_.end() ? nullptr : it->second;
}

void OpenFiles::SetLocked(int fd, std::shared_ptr<OpenFile> file) {
  if (!file) {
    EraseLocked(fd);
    return;
  }
  files_[fd] = std::move(file);
  count_.store(files_.size(), std::memory_order_release);
}

void OpenFiles::EraseLocked(int fd) {
  files_.erase(fd);
  count_.store(files_.size(), std::memory_order_release);
}

}  // namespace dorvex::vdrive::preload
