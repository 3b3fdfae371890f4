#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "virtual/preload/preload_config.h"

namespace dorvex::vdrive::preload {

// One open file description of a virtual node or folder. Descriptors made by dup, fcntl and
// fork share it, as they share a kernel one.
struct OpenFile {
  enum class Kind { Node, Dir };
  Kind kind = Kind::Node;
  std::string path;  // the canonical path it was opened at
  int drive = -1;
  NodeKind node = NodeKind::Block;
  unsigned number = 0;
  int accessMode = 0;             // O_RDONLY, O_WRONLY or O_RDWR
  std::atomic<int> openFlags{0};  // changed by fcntl from any thread
  // What a generic node keeps per open file (the block layer keeps them per device).
  int sgTimeout = 6000;  // clock ticks (1/100 s)
  int sgReserved = 32768;
  bool forcePackId = false;
  bool keepOrphan = false;
  bool commandQueue = false;
  // Opened with O_PATH: the descriptor names the node and is not a way into it.
  bool pathOnly = false;
  // The real file under the descriptor (its memfd), to tell it from a file that took the
  // number after the descriptor was closed behind the library's back (fclose of an fdopen,
  // close_range, a raw close system call).
  dev_t backingDevice = 0;
  ino_t backingInode = 0;

  bool ForWrite() const { return accessMode != 0; }
};

// Which descriptors of the process are virtual. Each stands on a real descriptor of its own
// (a memfd), so the numbers never collide with other files and dup, fork and exec keep them.
class OpenFiles {
 public:
  // Quick and lock-free: when nothing virtual is open, every descriptor is a real one.
  bool Any() const { return count_.load(std::memory_order_acquire) > 0; }

  // The open file of a virtual descriptor, or null; an entry whose descriptor now stands on
  // another file is forgotten.
  std::shared_ptr<OpenFile> Get(int fd);
  // The table lock, held across a system call that changes descriptors.
  std::mutex& Mutex() { return mutex_; }
  // These with Mutex() held.
  std::shared_ptr<OpenFile> GetLocked(int fd);
  // Notes the file under `fd` as the entry's backing when it has none yet.
  void SetLocked(int fd, std::shared_ptr<OpenFile> file);
  void EraseLocked(int fd);

 private:
  std::mutex mutex_;
  std::map<int, std::shared_ptr<OpenFile>> files_;
  std::atomic<size_t> count_{0};
};

}  // namespace dorvex::vdrive::preload
