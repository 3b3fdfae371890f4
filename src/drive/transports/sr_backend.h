#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

#include "drive/transport.h"
#include "drive/transports/linux_sys.h"

namespace dorvex {

// The handle-based transport: the CD/DVD block devices /dev/srN. The kernel filters the
// commands sent through them: the vendor diagnostic opcodes need CAP_SYS_RAWIO and fail with
// EPERM otherwise, which is kept in the result for the front end to explain.
class SrBackend final : public Backend {
 public:
  static constexpr const char* kBlockDir = "/sys/block";
  static constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
  static constexpr int kReadOnlyFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

  explicit SrBackend(LinuxSys& sys) : sys_(sys) {}

  std::string Name() const override { return "SR"; }
  // The block layer is always there; true when its sysfs directory can be read.
  bool Probe() override;
  // The srN nodes that open, in node number order. A node that cannot be opened is left out
  // (it is "not present"); leaving it out keeps the order of the others, and the made-up
  // addresses are numbered over the reported nodes only, as they would be over present
  // records.
  std::vector<FoundDevice> Enumerate() override;
  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override;
  // The srN nodes the kernel knows, whether or not they open.
  int CountCdromNodes() override;

 private:
  // Read-write when allowed, else read-only (enough for reading and the scans).
  FdHandle OpenNode(const std::string& path, int& sysError);

  LinuxSys& sys_;
};

}  // namespace dorvex
