/*
 * Finds CD/DVD drives among the SCSI generic nodes and opens them for SG_IO. OpticalNodes is the
 * shared filter: it lists the sysfs class directory, keeps sgN names in number order and reads
 * each node's device type. Load turns that list and one open attempt per node into a user-facing
 * error. Enumerate keeps the nodes that open and adds their bus address from the device link. Open
 * wraps a fresh descriptor in an SgIoChannel.
 */
#include "drive/transports/sg_backend.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "drive/transports/sg_io.h"
#include "drive/transports/sysfs_nodes.h"

namespace dorvex {

namespace {

// Compared with the parsed type file. A node whose type cannot be read or parsed is skipped.
constexpr int kOpticalDeviceType = 5;

std::string NodePath(const std::string& name) {
  return "/dev/" + name;
}
std::string ClassPath(const std::string& name) {
  return std::string(SgBackend::kClassDir) + "/" + name;
}

}  // namespace

std::vector<std::string> SgBackend::OpticalNodes(bool& listed) {
  std::vector<std::string> names;
  listed = sys_.ListDirectory(kClassDir, names) >= 0;
  std::vector<std::string> optical;
  if (!listed) return optical;
  for (std::string& name : NumberedNodes(names, "sg")) {
    std::string type;
    if (sys_.ReadSmallFile(ClassPath(name) + "/device/type", type) < 0) continue;
    if (ParseDeviceType(type) == kOpticalDeviceType) optical.push_back(std::move(name));
  }
  return optical;
}

std::optional<LoadError> SgBackend::Load() {
  bool listed = false;
  const std::vector<std::string> optical = OpticalNodes(listed);
  if (!listed) return LoadError{"Error FS 002", "SCSI generic driver (sg) not loaded."};
  if (optical.empty()) {
    return LoadError{"Error FS 003",
                     "The SCSI generic driver (sg) has no CD/DVD drive.\n"
                     "Use the SR driver, or check that the drive is connected."};
  }

  bool denied = false;
  int otherError = 0;
  std::string otherPath;
  for (const std::string& name : optical) {
    int error = 0;
    // The first node that opens is enough for Load, and its handle closes at once when the
    // temporary ends.
    if (OpenHandle(sys_, NodePath(name), kOpenFlags, error)) return std::nullopt;
    // A permission refusal on any node outranks every other error. Otherwise only the first other
    // error and its path are kept for the message.
    if (error == EACCES || error == EPERM) {
      denied = true;
    } else if (otherError == 0) {
      otherError = error;
      otherPath = NodePath(name);
    }
  }
  if (denied) {
    return LoadError{"Error FS 004",
                     "No permission to open the SCSI generic nodes (/dev/sg*).\n"
                     "Add your user to the group that owns them (usually cdrom or disk) or "
                     "add a udev rule for them, then log in again; or use the SR driver."};
  }
  return LoadError{"Error FS 005",
                   "Cannot open " + otherPath + ": " +
                       std::error_code(otherError, std::generic_category()).message() + "."};
}

std::vector<FoundDevice> SgBackend::Enumerate() {
  bool listed = false;
  std::vector<FoundDevice> found;
  for (const std::string& name : OpticalNodes(listed)) {
    FoundDevice device;
    device.root = name;
    device.path = NodePath(name);
    int error = 0;
    // Each kept node is opened once here only to prove it opens, and the descriptor is closed
    // right away; Open reopens it later.
    if (!OpenHandle(sys_, device.path, kOpenFlags, error)) continue;
    std::string link;
    // A missing link, or one not ending in a four-part address, leaves addressKnown false, and the
    // device is still listed.
    if (sys_.ReadLink(ClassPath(name) + "/device", link) >= 0) {
      if (const auto address = ParseBusAddress(link)) {
        device.address = *address;
        device.addressKnown = true;
      }
    }
    found.push_back(std::move(device));
  }
  return found;
}

std::unique_ptr<DeviceChannel> SgBackend::Open(const FoundDevice& device, int& sysError) {
  FdHandle fd = OpenHandle(sys_, device.path, kOpenFlags, sysError);
  if (!fd) return nullptr;
  return std::make_unique<SgIoChannel>(sys_, std::move(fd));
}

}  // namespace dorvex
