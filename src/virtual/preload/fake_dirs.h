#pragma once

#include <dirent.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace dorvex::vdrive::preload {

// A folder listing made up here (a virtual folder, or a real one with virtual entries
// added), handed out as a DIR* that only these functions may take.
struct FakeDir {
  std::vector<dirent64> entries;
  size_t next = 0;
  DIR* real = nullptr;  // the real folder behind it, kept open for dirfd()
  std::string path;     // canonical
  int fd = -1;          // a virtual folder's descriptor (fdopendir's, or made for dirfd)
};

class FakeDirs {
 public:
  bool Any() const { return count_.load(std::memory_order_acquire) > 0; }
  DIR* Add(FakeDir* dir);
  // The listing behind a DIR*, or null when it is a real one.
  FakeDir* Find(DIR* dir);
  // Forgets it and hands it back for deletion.
  FakeDir* Remove(DIR* dir);
  std::mutex& Mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::set<FakeDir*> dirs_;
  std::atomic<size_t> count_{0};
};

// A directory entry of `name` with type DT_*; the inode number is made from `path`.
dirent64 MakeDirEntry(const std::string& name, unsigned char type, const std::string& path,
                      long position);

}  // namespace dorvex::vdrive::preload
