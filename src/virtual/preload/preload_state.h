#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "virtual/preload/drive_slot.h"
#include "virtual/preload/fake_dirs.h"
#include "virtual/preload/open_files.h"
#include "virtual/preload/preload_config.h"
#include "virtual/preload/virtual_tree.h"

namespace dorvex::vdrive::preload {

// Everything the library knows in one process: the drives of DORVEX_VDRIVE (their state
// lives in this process alone; a child made by fork starts with a copy, a program started
// by exec with fresh drives), the files they add, and the open virtual descriptors.
class Preload {
 public:
  // The process's one, or null until the environment has been read (and when no drive is
  // configured): every call then goes straight to the C library.
  static Preload* Active();
  // Reads the environment; run once as the library is loaded.
  static void Start();

  const PreloadConfig& Config() const { return config_; }
  const VirtualTree& Tree() const { return tree_; }
  DriveSlot& Slot(int drive) { return *slots_[static_cast<size_t>(drive)]; }
  size_t SlotCount() const { return slots_.size(); }
  OpenFiles& Files() { return files_; }
  FakeDirs& Dirs() { return dirs_; }
  // Whether filtering nodes let every command through.
  bool RawIo() const { return rawIo_; }

  // The absolute form of a path given with a folder descriptor (AT_FDCWD or an open
  // folder). False when it cannot be made (the call then goes to the C library as it is).
  bool Absolute(int dirfd, const char* path, std::string& out);
  // Where the path lands in the tree; false when the tree has nothing to do with it.
  bool Lookup(int dirfd, const char* path, bool followLast, VirtualTree::Resolved& out);

  // The status of a tree entry at a canonical path. A folder that also exists on disk
  // reports the real one.
  void StatOf(const std::string& path, const Entry& entry, struct stat& out);
  // The status of an open virtual descriptor.
  void StatOf(const OpenFile& file, struct stat& out);

  // The contents of a tree file (the identity attributes ask the drive).
  std::string FileText(const Entry& entry);
  // The listing of a tree folder: the real entries of the folder if it exists, and the
  // tree's.
  std::vector<dirent64> List(const std::string& path, const Entry& entry, DIR** keepReal);

  // Opens a tree entry the way open() would: a device node, an attribute file, a folder.
  // The new descriptor, -errno, or kUseReal for a folder that exists on disk.
  static constexpr int kUseReal = -1000000;
  int OpenEntry(const std::string& path, const Entry& entry, int flags);

  // Takes a descriptor this process received (over a Unix socket) as the virtual node it was
  // in the sender, when it is one.
  void Adopt(int fd);

  // Puts the descriptor of `file` on a fresh memfd named after it (so a program started by
  // exec can take it over). The descriptor or -errno.
  int NewDescriptor(std::shared_ptr<OpenFile> file, bool closeOnExec);

 private:
  Preload() = default;
  void AdoptInherited();
  void AdoptLocked(int fd);
  bool LinkIntoTree(std::string absolute, VirtualTree::Resolved& out);
  static void BeforeFork();
  static void AfterFork();

  PreloadConfig config_;
  VirtualTree tree_;
  std::vector<std::unique_ptr<DriveSlot>> slots_;
  OpenFiles files_;
  FakeDirs dirs_;
  bool rawIo_ = false;
  time_t startTime_ = 0;
};

}  // namespace dorvex::vdrive::preload
