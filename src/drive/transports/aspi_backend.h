#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drive/transport.h"

namespace dorvex {

class AspiManager;

// The address-based transport on Windows: the ASPI manager library (WNASPI32.DLL, whichever
// the system has), loaded at run time. Drives are the CD/DVD devices it reports by host
// adapter, target and LUN; commands go to it as execute requests whose completion it signals
// with an event.
class AspiBackend final : public Backend {
 public:
  explicit AspiBackend(std::string library = "WNASPI32.DLL");
  ~AspiBackend() override;

  std::string Name() const override { return "ASPI"; }
  // The library loads, has both entry points and reports itself ready; it is released again.
  bool Probe() override;
  // Loads the library and keeps it; the message of the first thing that fails.
  std::optional<LoadError> Load() override;
  // Adapter by adapter, targets 0-15 and LUNs 0-7: the devices of type CD/DVD.
  std::vector<FoundDevice> Enumerate() override;
  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override;

 private:
  std::string library_;
  std::shared_ptr<AspiManager> manager_;
};

}  // namespace dorvex
