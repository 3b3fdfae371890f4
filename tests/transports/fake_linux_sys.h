#pragma once

#include <fcntl.h>

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "drive/transports/linux_sys.h"

namespace dorvex::testing {

// A device node of the fake: the errno of an O_RDWR and of an O_RDONLY open (0 opens).
struct FakeNode {
  int readWriteError = 0;
  int readOnlyError = 0;
};

// A kernel for the transports to talk to: a sysfs tree made of maps, device nodes that open
// or fail with a chosen errno, and an SG_IO handler the test supplies.
class FakeLinuxSys final : public LinuxSys {
 public:
  using Node = FakeNode;
  struct OpenCall {
    std::string path;
    int flags;
  };

  std::map<std::string, std::vector<std::string>> dirs;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> links;
  std::map<std::string, std::string> realPaths;
  std::map<std::string, Node> nodes;
  std::function<int(int fd, sg_io_hdr_t& header)> sgIo;

  std::vector<OpenCall> opens;
  std::set<int> openFds;
  std::map<int, std::string> fdPaths;  // what each descriptor handed out was opened on
  int badCloses = 0;
  int sgIoCalls = 0;

  int Open(const std::string& path, int flags) override {
    opens.push_back({path, flags});
    const auto node = nodes.find(path);
    if (node == nodes.end()) return -ENOENT;
    const int error =
        (flags & O_ACCMODE) == O_RDONLY ? node->second.readOnlyError : node->second.readWriteError;
    if (error != 0) return -error;
    openFds.insert(nextFd_);
    fdPaths[nextFd_] = path;
    return nextFd_++;
  }
  int Close(int fd) override {
    if (openFds.erase(fd) == 0) {
      ++badCloses;
      return -EBADF;
    }
    return 0;
  }
  int SgIo(int fd, sg_io_hdr_t& header) override {
    ++sgIoCalls;
    if (openFds.count(fd) == 0) return -EBADF;
    return sgIo ? sgIo(fd, header) : -ENOTTY;
  }
  int ReadLink(const std::string& path, std::string& target) override {
    return Lookup(links, path, target);
  }
  int RealPath(const std::string& path, std::string& resolved) override {
    return Lookup(realPaths, path, resolved);
  }
  int ReadSmallFile(const std::string& path, std::string& contents) override {
    return Lookup(files, path, contents);
  }
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    return Lookup(dirs, path, names);
  }

  // One sg node: its class entry, the device type, and the device link (none when empty).
  void AddSg(const std::string& name, const std::string& type, const std::string& link,
             Node node = {}) {
    dirs["/sys/class/scsi_generic"].push_back(name);
    const std::string base = "/sys/class/scsi_generic/" + name;
    files[base + "/device/type"] = type;
    if (!link.empty()) links[base + "/device"] = link;
    nodes["/dev/" + name] = node;
  }
  // One sr block device: its entry, the device link (none when empty) and the resolved path
  // of the block device (none when empty).
  void AddSr(const std::string& name, const std::string& link, const std::string& realPath,
             Node node = {}) {
    dirs["/sys/block"].push_back(name);
    const std::string base = "/sys/block/" + name;
    if (!link.empty()) links[base + "/device"] = link;
    if (!realPath.empty()) realPaths[base] = realPath;
    nodes["/dev/" + name] = node;
  }

 private:
  template <typename T>
  static int Lookup(const std::map<std::string, T>& map, const std::string& key, T& out) {
    const auto it = map.find(key);
    if (it == map.end()) return -ENOENT;
    out = it->second;
    return 0;
  }

  int nextFd_ = 3;
};

}  // namespace dorvex::testing
