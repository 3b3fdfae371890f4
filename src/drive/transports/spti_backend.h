#pragma once

#include <string>
#include <vector>

#include "drive/transport.h"

namespace dorvex {

// The handle-based transport on Windows: the SCSI pass-through interface (SPTI) of the
// drive letters whose drive type is CD-ROM, opened as \\.\D:. Each drive's bus address comes
// from IOCTL_SCSI_GET_ADDRESS, its bus type from IOCTL_STORAGE_QUERY_PROPERTY where the
// system answers it, and commands go through IOCTL_SCSI_PASS_THROUGH_DIRECT.
class SptiBackend final : public Backend {
 public:
  std::string Name() const override { return "SPTI"; }
  // The pass-through interface is part of every NT-family system.
  bool Probe() override { return true; }
  // The CD-ROM letters in letter order ("D:" shown, "\\.\D:" opened). A letter whose device
  // does not open is left out; one that opens but whose address is refused gets a made-up
  // address from the drive list.
  std::vector<FoundDevice> Enumerate() override;
  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override;
  // The drive letters of type CD-ROM, whether or not they open.
  int CountCdromNodes() override;
};

// The roots ("D:\") of the drive letters of type CD-ROM, in the system's order.
std::vector<std::string> CdromRoots();

}  // namespace dorvex
