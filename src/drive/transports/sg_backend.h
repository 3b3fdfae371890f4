#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

#include "drive/transport.h"
#include "drive/transports/linux_sys.h"

namespace dorvex {

// The address-based transport: the SCSI generic driver. Drives are the sg nodes whose SCSI
// device is of type 5 (CD/DVD), addressed host:channel:target:LUN. An sg node opened
// read-write passes every command, the vendor ones included, without extra privileges.
class SgBackend final : public Backend {
 public:
  static constexpr const char* kClassDir = "/sys/class/scsi_generic";
  static constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC;

  explicit SgBackend(LinuxSys& sys) : sys_(sys) {}

  std::string Name() const override { return "SG"; }
  // The driver is loaded and at least one CD/DVD node opens.
  bool Probe() override { return !Load().has_value(); }
  std::optional<LoadError> Load() override;
  // The CD/DVD nodes that open, in node number order. A node that cannot be opened is left
  // out: it could never be selected, and counting it would keep the automatic mode on this
  // transport instead of the block devices.
  std::vector<FoundDevice> Enumerate() override;
  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override;

 private:
  // The sg node names of CD/DVD devices, in node number order; empty when the driver is not
  // loaded (listed reports whether the class directory could be read).
  std::vector<std::string> OpticalNodes(bool& listed);

  LinuxSys& sys_;
};

}  // namespace dorvex
