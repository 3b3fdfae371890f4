/*
 * Builds an in-memory tree of the device nodes and sysfs-style folders, files and links that the
 * configured drives add, and resolves absolute paths against it. Build clears and refills
 * entries_, a map from canonical path to Entry, and roots_, the set of first path components. Add
 * creates missing parent folders through AddDirs and records each name in its parent's children.
 * MightContain is a cheap first-component filter, and Find is an exact lookup of a canonical path.
 * Resolve walks a path one component at a time through Find, following the tree's links, so Build
 * must run before either of them.
 */
#include "virtual/preload/virtual_tree.h"

#include <cerrno>

namespace dorvex::vdrive::preload {

namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

// Gives the folder of a path that starts with '/': "/sys/block" gives "/sys", and "/sys" gives
// "/".
std::string Parent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// Puts exactly one slash between the two parts unless dir already ends in one: Join("/", "sys") is
// "/sys" and Join("/sys", "block") is "/sys/block".
std::string Join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace

// Only the host part varies: host 2 gives "2:0:0:0". That is the last folder name of DeviceFolder
// and the name of its link under /sys/bus/scsi/devices.
std::string VirtualTree::Address(int host) {
  return std::to_string(host) + ":0:0:0";
}

std::string VirtualTree::DeviceFolder(int host) {
  // A libata port of its own: the path says ATAPI, as it does for a SATA optical drive.
  const std::string h = std::to_string(host);
  // The ata number is host + 1, so host 2 gives ".../ata3/host2/target2:0:0/2:0:0:0".
  return "/sys/devices/platform/dorvex-vdrive/ata" + std::to_string(host + 1) + "/host" + h +
         "/target" + h + ":0:0/" + Address(host);
}

// Returns the folder entry at path, creating it and every missing ancestor up to "/" by recursion.
// It fails with the message set when an existing ancestor is not a folder. Creation happens on the
// way back down from the first existing ancestor, so a failure creates nothing.
Entry* VirtualTree::AddDirs(const std::string& path, std::string& error) {
  auto it = entries_.find(path);
  if (it != entries_.end()) {
    if (it->second.kind != EntryKind::Dir) {
      error = "'" + path + "' is a node and a folder";
      return nullptr;
    }
    return &it->second;
  }
  if (path != "/") {
    Entry* parent = AddDirs(Parent(path), error);
    if (parent == nullptr) return nullptr;
    // children holds bare names such as "block", not full paths, and as a set it ignores a name
    // added twice.
    parent->children.insert(path.substr(path.rfind('/') + 1));
  }
  // A default Entry is a folder with no children. std::map never moves its nodes, so the pointer
  // returned here and the parent pointer above stay valid across later inserts.
  return &entries_.emplace(path, Entry{}).first->second;
}

// Inserts one entry under a path not yet used, creating its parent folders. A duplicate path, or a
// parent that is not a folder, fails with the reason and leaves the tree unchanged.
bool VirtualTree::Add(const std::string& path, Entry entry, std::string& error) {
  if (entries_.count(path)) {
    error = "'" + path + "' is given twice";
    return false;
  }
  Entry* parent = AddDirs(Parent(path), error);
  if (parent == nullptr) return false;
  parent->children.insert(path.substr(path.rfind('/') + 1));
  entries_.emplace(path, std::move(entry));
  // roots_ gets the first component. For "/dev/sr0" the second slash is at 4, which keeps "dev".
  // "/x" has no second slash and keeps "x" through substr(1, npos).
  const size_t second = path.find('/', 1);
  roots_.insert(path.substr(1, second == std::string::npos ? second : second - 1));
  return true;
}

// The message is discarded: when the path is already taken, the earlier entry stays and this one
// is dropped.
void VirtualTree::AddFile(const std::string& path, std::string text) {
  Entry e;
  e.kind = EntryKind::File;
  e.text = std::move(text);
  std::string ignored;
  Add(path, std::move(e), ignored);
}

// As with AddFile, a taken path keeps its earlier entry.
void VirtualTree::AddLink(const std::string& path, std::string target) {
  Entry e;
  e.kind = EntryKind::Link;
  e.text = std::move(target);
  std::string ignored;
  Add(path, std::move(e), ignored);
}

// Starts from an empty tree each time. For each drive, the configured node paths go in first, and
// only their collisions make Build return false. The sysfs folder, its attributes and the class,
// bus and dev links follow, with relative links written so they land inside /sys/devices.
bool VirtualTree::Build(const std::vector<DriveConfig>& drives, std::string& error) {
  entries_.clear();
  roots_.clear();
  for (size_t i = 0; i < drives.size(); ++i) {
    const DriveConfig& d = drives[i];
    const int index = static_cast<int>(i);
    auto addNode = [&](const std::string& path, NodeKind kind, unsigned number) {
      Entry e;
      e.kind = EntryKind::Device;
      e.drive = index;
      e.node = kind;
      e.number = number;
      return Add(path, std::move(e), error);
    };
    for (const std::string& p : d.blockPaths) {
      // Dereferences the optional number, so a drive with block paths must have a block number,
      // and one with generic paths a generic number.
      if (!addNode(p, NodeKind::Block, *d.blockNumber)) return false;
    }
    for (const std::string& p : d.genericPaths) {
      if (!addNode(p, NodeKind::Generic, *d.genericNumber)) return false;
    }

    // The SCSI device and its attributes.
    const std::string dev = DeviceFolder(d.host);
    // dev without its leading "/sys/", used for relative links. From /sys/bus/scsi/devices/2:0:0:0
    // the three ".." reach /sys, and relDev goes on to the device folder.
    const std::string relDev = dev.substr(std::string("/sys/").size());
    AddFile(dev + "/type", "5\n");
    // The vendor, model and revision files carry no text; their Attribute and drive index say
    // where their text comes from.
    for (const auto& [name, attribute] :
         {std::pair{"vendor", Attribute::Vendor}, std::pair{"model", Attribute::Model},
          std::pair{"rev", Attribute::Revision}}) {
      Entry e;
      e.kind = EntryKind::File;
      e.attribute = attribute;
      e.drive = index;
      Add(dev + "/" + name, std::move(e), error);
    }
    AddFile(dev + "/state", "running\n");
    AddFile(dev + "/queue_depth", "1\n");
    AddFile(dev + "/device_blocked", "0\n");
    AddFile(dev + "/modalias", "scsi:t-0x05\n");
    AddFile(dev + "/uevent", "DEVTYPE=scsi_device\nDRIVER=sr\nMODALIAS=scsi:t-0x05\n");
    AddLink("/sys/bus/scsi/devices/" + Address(d.host), "../../../" + relDev);
    // Target of each "device" link in dev/scsi_generic/sgN and dev/block/srN. Three ".." climb
    // from that folder to the parent of dev, and the address steps back into dev.
    const std::string up = "../../../" + Address(d.host);

    // Each kind of node gets its sysfs entries only when its number is configured.
    if (d.genericNumber) {
      const std::string sg = "sg" + std::to_string(*d.genericNumber);
      const std::string folder = dev + "/scsi_generic/" + sg;
      const std::string minor = std::to_string(*d.genericNumber);
      AddFile(folder + "/dev", std::to_string(kGenericMajor) + ":" + minor + "\n");
      AddFile(folder + "/uevent", "MAJOR=21\nMINOR=" + minor + "\nDEVNAME=" + sg + "\n");
      AddLink(folder + "/device", up);
      AddLink(dev + "/generic", "scsi_generic/" + sg);
      AddLink("/sys/class/scsi_generic/" + sg, "../../" + relDev + "/scsi_generic/" + sg);
      AddLink("/sys/dev/char/21:" + minor, "../../" + relDev + "/scsi_generic/" + sg);
    }
    if (d.blockNumber) {
      const std::string sr = "sr" + std::to_string(*d.blockNumber);
      const std::string folder = dev + "/block/" + sr;
      const std::string minor = std::to_string(*d.blockNumber);
      AddFile(folder + "/dev", std::to_string(kBlockMajor) + ":" + minor + "\n");
      AddFile(folder + "/uevent",
              "MAJOR=11\nMINOR=" + minor + "\nDEVNAME=" + sr + "\nDEVTYPE=disk\n");
      // The disc's size in 512-byte sectors, as the block layer shows it (lsblk reads it).
      Entry size;
      size.kind = EntryKind::File;
      size.attribute = Attribute::Size;
      size.drive = index;
      Add(folder + "/size", std::move(size), error);
      AddFile(folder + "/removable", "1\n");
      AddFile(folder + "/ro", "0\n");
      AddFile(folder + "/range", "1\n");
      AddFile(folder + "/events", "media_change eject_request\n");
      AddLink(folder + "/device", up);
      // /sys/block is one level below /sys, so one ".." is enough; the class and dev links sit two
      // levels down and use two.
      AddLink("/sys/block/" + sr, "../" + relDev + "/block/" + sr);
      AddLink("/sys/class/block/" + sr, "../../" + relDev + "/block/" + sr);
      AddLink("/sys/dev/block/11:" + minor, "../../" + relDev + "/block/" + sr);
    }
  }
  return true;
}

// True when the first component, after any run of leading slashes, is the root of some entry:
// "//sys/x" tests "sys". A path shorter than two characters, "/" included, never matches. The
// transparent comparator lets the set be searched with the string_view directly.
bool VirtualTree::MightContain(std::string_view absolute) const {
  if (absolute.size() < 2 || absolute.front() != '/') return false;
  size_t start = 1;
  while (start < absolute.size() && absolute[start] == '/') ++start;
  const size_t end = absolute.find('/', start);
  return roots_.count(absolute.substr(start, end == std::string_view::npos ? end : end - start));
}

// Matches exactly, so the path must already be canonical: no repeated slashes, no "." or "..", and
// no tree links left in it.
const Entry* VirtualTree::Find(const std::string& canonical) const {
  const auto it = entries_.find(canonical);
  return it == entries_.end() ? nullptr : &it->second;
}

// Walks from "/" one component at a time, keeping current as the canonical path so far and entry
// as its Entry. A link's target components are pushed ahead of those still pending: an absolute
// target restarts at "/", and a relative one continues from the link's folder. When a component is
// not in the tree, the whole input is returned with no entry and no error, for the real file
// system to answer.
VirtualTree::Resolved VirtualTree::Resolve(std::string_view absolute, bool followLast) const {
  Resolved out;
  // A trailing slash asks for a folder: the last link is followed.
  const bool wantsDir = absolute.size() > 1 && absolute.back() == '/';
  followLast = followLast || wantsDir;
  // Components still to walk, last first.
  std::vector<std::string> pending;
  auto push = [&pending](std::string_view path) {
    size_t end = path.size();
    // Pushes components right to left so the first ends up at the back: "/sys/block" pushes
    // "block", then "sys". Empty components from "//" or a trailing slash are skipped, and a
    // relative text stops when no slash is left.
    while (end > 0) {
      const size_t slash = path.rfind('/', end - 1);
      const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
      if (end > begin) pending.emplace_back(path.substr(begin, end - begin));
      if (slash == std::string_view::npos || slash == 0) break;
      end = slash;
    }
  };
  push(absolute);

  std::string current = "/";
  const Entry* entry = Find(current);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    // Descending below a file, device node or unfollowed link gives ENOTDIR; "." is skipped before
    // this test.
    if (entry != nullptr && entry->kind != EntryKind::Dir) {
      out.error = ENOTDIR;
      return out;
    }
    if (part == "..") {
      // This step is lexical, but current holds no links, so it reaches the real parent.
      // Parent("/") is "/", so ".." at the root stays there.
      current = Parent(current);
      entry = Find(current);
      continue;
    }
    std::string next = Join(current, part);
    const Entry* found = Find(next);
    if (found == nullptr) {
      // Off the tree: the real file system holds the rest, if anything.
      out.path = std::string(absolute);
      return out;
    }
    // Links before the last component are always followed. The last one is followed only when
    // asked; otherwise the link's own entry is returned.
    if (found->kind == EntryKind::Link && (!pending.empty() || followLast)) {
      // Every link followed in one walk counts; with kMaxLinks at 40, the 41st gives ELOOP.
      if (++links > kMaxLinks) {
        out.error = ELOOP;
        return out;
      }
      push(found->text);
      // current is not advanced past the link, so a relative target resolves from the link's
      // folder.
      if (!found->text.empty() && found->text.front() == '/') {
        current = "/";
        entry = Find(current);
      }
      continue;
    }
    current = std::move(next);
    entry = found;
  }
  // A trailing slash on anything but a folder fails even when the walk itself succeeded.
  if (wantsDir && entry != nullptr && entry->kind != EntryKind::Dir) {
    out.error = ENOTDIR;
    return out;
  }
  out.path = current;
  out.entry = entry;
  return out;
}

}  // namespace dorvex::vdrive::preload
