#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive/atapi_device.h"

// Where the window's drive object comes from: the machine's drives through the chosen
// transport, followed by the virtual drives asked for (--virtual-drive, DORVEX_VIRTUAL_DRIVES,
// the no-drive message and the "Virtual drive..." menu entry).
namespace dorvex::ui {

class DriveSource {
 public:
  using RealBackends = std::function<Backends()>;

  // `real` gives the machine's back ends (LinuxBackends when empty).
  explicit DriveSource(std::vector<std::string> virtualSpecs = {}, double pace = 0.0,
                       RealBackends real = {});

  // A new drive object for `mode`; null with the reason in `error` when a virtual drive SPEC
  // is not understood.
  std::unique_ptr<AtapiDevice> Open(TransportMode mode, std::string& error) const;
  // Adds a virtual drive for the next Open, when its SPEC is understood; else the reason.
  bool AddVirtualDrive(const std::string& spec, std::string& error);
  const std::vector<std::string>& VirtualSpecs() const { return specs_; }

 private:
  std::vector<std::string> specs_;
  double pace_;
  RealBackends real_;
};

// The built-in disc profiles a user may pick: name and description.
std::vector<std::pair<std::string, std::string>> VirtualDiscChoices();

}  // namespace dorvex::ui
