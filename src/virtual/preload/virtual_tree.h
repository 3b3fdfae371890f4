#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "virtual/preload/preload_config.h"

namespace dorvex::vdrive::preload {

enum class EntryKind { Dir, Link, File, Device };

// A sysfs attribute whose text comes from the drive (INQUIRY identity) rather than the tree.
enum class Attribute { Fixed, Vendor, Model, Revision, Size };

struct Entry {
  EntryKind kind = EntryKind::Dir;
  std::string text;  // link target, or the contents of a fixed file
  Attribute attribute = Attribute::Fixed;
  int drive = -1;  // the drive a device node or identity attribute belongs to
  NodeKind node = NodeKind::Block;
  unsigned number = 0;             // minor number of a device node
  std::set<std::string> children;  // of a directory
};

// The files the configured drives add to the file system: their device nodes and the sysfs
// folders, links and attributes a kernel would show for them. Built once, read-only after.
class VirtualTree {
 public:
  // False with the reason when two configured paths collide.
  bool Build(const std::vector<DriveConfig>& drives, std::string& error);

  // Where a path lands. `entry` is null when it is none of the tree's (the real file system
  // answers then); `error` is set when the walk itself fails (ELOOP, ENOTDIR).
  struct Resolved {
    std::string path;  // canonical: every tree link on the way followed
    const Entry* entry = nullptr;
    int error = 0;
  };
  // `absolute` must start with '/'. The last component is followed when it is a link and
  // `followLast` is set.
  Resolved Resolve(std::string_view absolute, bool followLast) const;

  // A quick test that lets most paths through untouched: whether the first component is one
  // the tree has at all.
  bool MightContain(std::string_view absolute) const;

  const Entry* Find(const std::string& canonical) const;
  bool Empty() const { return entries_.empty(); }

  // The folder of the SCSI device of a drive with host `host` ("/sys/devices/.../2:0:0:0").
  static std::string DeviceFolder(int host);
  static std::string Address(int host);

 private:
  Entry* AddDirs(const std::string& path, std::string& error);
  bool Add(const std::string& path, Entry entry, std::string& error);
  void AddFile(const std::string& path, std::string text);
  void AddLink(const std::string& path, std::string target);

  std::map<std::string, Entry, std::less<>> entries_;
  std::set<std::string, std::less<>> roots_;
};

}  // namespace dorvex::vdrive::preload
