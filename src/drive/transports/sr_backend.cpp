/*
 * Finds CD/DVD block devices under /sys/block and opens them for SG_IO. Every open goes through
 * OpenNode, which may fall back to read-only, so Enumerate and Open agree on which nodes are
 * present. Enumerate adds the bus address from the device link and builds a storage descriptor
 * whose bus type comes from the resolved sysfs path.
 */
#include "drive/transports/sr_backend.h"

#include <cerrno>

#include "drive/transports/sg_io.h"
#include "drive/transports/sysfs_nodes.h"

namespace dorvex {

namespace {

std::string BlockPath(const std::string& name) {
  return std::string(SrBackend::kBlockDir) + "/" + name;
}

}  // namespace

FdHandle SrBackend::OpenNode(const std::string& path, int& sysError) {
  FdHandle fd = OpenHandle(sys_, path, kOpenFlags, sysError);
  // Only EACCES and EROFS lead to the read-only try, and that try's error then replaces the first
  // one in sysError.
  if (!fd && (sysError == EACCES || sysError == EROFS)) {
    fd = OpenHandle(sys_, path, kReadOnlyFlags, sysError);
  }
  return fd;
}

bool SrBackend::Probe() {
  std::vector<std::string> names;
  return sys_.ListDirectory(kBlockDir, names) >= 0;
}

std::vector<FoundDevice> SrBackend::Enumerate() {
  std::vector<FoundDevice> found;
  std::vector<std::string> names;
  if (sys_.ListDirectory(kBlockDir, names) < 0) return found;
  for (const std::string& name : NumberedNodes(names, "sr")) {
    FoundDevice device;
    device.root = name;
    device.path = "/dev/" + name;
    int error = 0;
    // The probing descriptor closes at the end of this statement, and Open reopens the node later.
    if (!OpenNode(device.path, error)) continue;

    std::string link;
    if (sys_.ReadLink(BlockPath(name) + "/device", link) >= 0) {
      if (const auto address = ParseBusAddress(link)) {
        device.address = *address;
        device.addressKnown = true;
      }
    }
    // The resolved path runs through the controllers the device hangs on.
    std::string resolved;
    // A path that cannot be resolved gives an unknown bus type rather than dropping the device.
    const uint32_t busType = sys_.RealPath(BlockPath(name), resolved) >= 0
                                 ? BusTypeFromSysfsPath(resolved)
                                 : bustype::kUnknown;
    device.storageDescriptor = MakeStorageDescriptor(busType);
    found.push_back(std::move(device));
  }
  return found;
}

std::unique_ptr<DeviceChannel> SrBackend::Open(const FoundDevice& device, int& sysError) {
  FdHandle fd = OpenNode(device.path, sysError);
  if (!fd) return nullptr;
  return std::make_unique<SgIoChannel>(sys_, std::move(fd));
}

int SrBackend::CountCdromNodes() {
  std::vector<std::string> names;
  // When /sys/block cannot be listed, /dev is tried, where the nodes carry the same srN names. The
  // result is 0 only when neither can be listed.
  if (sys_.ListDirectory(kBlockDir, names) < 0 && sys_.ListDirectory("/dev", names) < 0) {
    return 0;
  }
  return static_cast<int>(NumberedNodes(names, "sr").size());
}

}  // namespace dorvex
