#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drive/transport.h"
#include "system/clock.h"

namespace dorvex::vdrive {

// What one command did, in the terms a SCSI device answers in.
struct Outcome {
  uint8_t status = 0;               // 0 GOOD, 2 CHECK CONDITION
  std::array<uint8_t, 18> sense{};  // fixed-format sense data when status is 2
  uint8_t senseLength = 0;
  uint32_t transferred = 0;  // bytes moved to or from the buffer
};

// An emulated drive of the vendor controller family with a disc in it. It sees only CDBs,
// data buffers and its own clock: every command advances the clock by its modelled duration.
// One thread uses a drive at a time.
class VirtualDrive {
 public:
  // SPEC: a built-in disc profile name ("cd-r"), DRIVE:DISC ("dvd-rom:cd-r"), or the path
  // of a JSON profile file. Null with a reason in `error` when the SPEC is not understood.
  static std::unique_ptr<VirtualDrive> Create(const std::string& spec, std::string& error);

  virtual ~VirtualDrive() = default;

  virtual Outcome Execute(std::span<const uint8_t> cdb, TransferDirection direction,
                          std::span<uint8_t> data) = 0;
  virtual VirtualClock& GetClock() = 0;
  // Whether the drive goes on working by itself (writing its buffer out, closing, formatting,
  // blanking): time a host waits meanwhile passes for it.
  virtual bool Working() { return false; }

  // INQUIRY identity texts, blank-padded to 8, 16 and 4 characters.
  virtual std::string Vendor() const = 0;
  virtual std::string Product() const = 0;
  virtual std::string Revision() const = 0;
};

// The built-in profiles, for `dorvex-cli profiles`.
struct ProfileInfo {
  std::string name;
  std::string description;
};
std::vector<ProfileInfo> BuiltinDriveModels();
std::vector<ProfileInfo> BuiltinDiscProfiles();

}  // namespace dorvex::vdrive
