#pragma once

#include <optional>
#include <span>
#include <string>

#include "virtual/command.h"
#include "virtual/disc.h"
#include "virtual/drive_core.h"
#include "virtual/profile_loader.h"
#include "virtual/virtual_drive.h"

namespace dorvex::vdrive {

// The emulator: the command table run against a drive model, its state and a disc.
class EmulatedDrive final : public VirtualDrive {
 public:
  explicit EmulatedDrive(Profile profile) : core_(std::move(profile)) {}

  Outcome Execute(std::span<const uint8_t> cdb, TransferDirection direction,
                  std::span<uint8_t> data) override;
  VirtualClock& GetClock() override { return core_.Clock(); }
  bool Working() override;
  std::string Vendor() const override;
  std::string Product() const override;
  std::string Revision() const override;

  // The drive's insides, for tests and for the measuring models built on top.
  DriveCore& Core() { return core_; }
  const DriveCore& Core() const { return core_; }
  // A user at the drive: put another disc in (or none), as if through the tray.
  void ChangeDisc(std::optional<Disc> disc) { core_.ReplaceDisc(std::move(disc)); }

 private:
  Sense Dispatch(Command& command);

  DriveCore core_;
};

// Blank-padded (or cut) to a fixed width, as INQUIRY answers identity texts.
std::string Padded(const std::string& text, size_t width);

}  // namespace dorvex::vdrive
