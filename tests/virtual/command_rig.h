/*
 * CommandRig parses a profile into an EmulatedDrive it owns and registers an EmulatedBackend that
 * lists one device, which AtapiDevice then selects. Every pass-through request the program issues
 * goes through EmulatedChannel::Execute into that drive. Data, status, residue and sense flow back
 * as a PassThroughResult. The backend and each channel it opens hold only references to the drive,
 * so the drive must outlive the AtapiDevice.
 */
#pragma once

// The program's drive object over one emulated drive that the test keeps hold of, so that the
// command layer runs against the virtual drive while the test can look inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "virtual/emulated_drive.h"
#include "virtual/profile_loader.h"

namespace dorvex::vdrive::test {

class EmulatedChannel final : public DeviceChannel {
 public:
  explicit EmulatedChannel(EmulatedDrive& drive) : drive_(drive) {}
  PassThroughResult Execute(const PassThroughRequest& request) override {
    // A null buffer, a zero length or no direction sends an empty span, and the residue is then
    // reckoned against zero bytes.
    const bool hasData =
        request.data && request.length && request.direction != TransferDirection::None;
    const Outcome outcome = drive_.Execute(
        request.cdb, request.direction,
        hasData ? std::span<uint8_t>(request.data, request.length) : std::span<uint8_t>());
    PassThroughResult result;
    result.status = outcome.status;
    // The residue is requested minus transferred, worked in int64_t so a negative difference is
    // not wrapped as unsigned; asking 4096 and getting 2048 gives 2048.
    result.resid = static_cast<int32_t>(static_cast<int64_t>(hasData ? request.length : 0) -
                                        outcome.transferred);
    // Sense is copied and driverStatus set to 0x08 only when the drive returned sense; otherwise
    // they keep PassThroughResult's initial values.
    if (outcome.senseLength) {
      std::copy_n(outcome.sense.begin(), outcome.senseLength, result.sense.begin());
      result.senseLength = outcome.senseLength;
      result.driverStatus = 0x08;
    }
    return result;
  }
  Clock& GetClock() override { return drive_.GetClock(); }

 private:
  EmulatedDrive& drive_;
};

class EmulatedBackend final : public Backend {
 public:
  explicit EmulatedBackend(EmulatedDrive& drive) : drive_(drive) {}
  std::string Name() const override { return "VIRTUAL"; }
  bool Probe() override { return true; }
  // Returns a single device, so index 0 in CommandRig's SelectDrive call refers to it.
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice d;
    d.root = "vd0";
    d.path = "0";
    d.addressKnown = true;
    d.address = BusAddress{9, 0, 0, 0};
    d.storageDescriptor[28] = 2;
    return {d};
  }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int& sysError) override {
    sysError = 0;
    return std::make_unique<EmulatedChannel>(drive_);
  }

 private:
  EmulatedDrive& drive_;
};

// A drive object with the drive of `spec` (a profile name, DRIVE:DISC or JSON text) selected.
struct CommandRig {
  explicit CommandRig(const std::string& spec) {
    std::string error;
    auto profile =
        spec.front() == '{' ? ParseJsonProfile(spec, "test", error) : ResolveProfile(spec, error);
    if (!profile) ADD_FAILURE() << spec << ": " << error;
    // On a failed parse the failure is recorded and a default Profile is used, so the rig is still
    // built.
    drive = std::make_unique<EmulatedDrive>(profile ? std::move(*profile) : Profile{});
    Backends backends;
    backends.extra.push_back(std::make_unique<EmulatedBackend>(*drive));
    dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
    EXPECT_TRUE(dev->SelectDrive(0)) << spec;
  }
  const vdrive::Disc& DiscState() const { return *drive->Core().State().disc; }
  // Clock nanoseconds as seconds: 1500000000 gives 1.5.
  double Now() const { return static_cast<double>(drive->GetClock().NowNanos()) / 1e9; }

  // Declared before dev so it is destroyed after dev, whose backend and channels keep references
  // to it.
  std::unique_ptr<EmulatedDrive> drive;
  std::unique_ptr<AtapiDevice> dev;
};

}  // namespace dorvex::vdrive::test
