#pragma once

// A drive object with one virtual drive selected, and the user at that drive: the test keeps
// the emulator to take the disc off an open tray or put another one in.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "virtual/emulated_drive.h"
#include "virtual/profile_loader.h"
#include "virtual/virtual_backend.h"

namespace dorvex::testrig {

// A profile the test got wrong ends the test program at once, with the reason.
inline void RigCheck(bool ok, const std::string& what, const std::string& error) {
  if (ok) return;
  std::cerr << "virtual rig: " << what << ": " << error << std::endl;
  std::abort();
}

struct VirtualRig {
  vdrive::EmulatedDrive* drive = nullptr;  // owned by the device's back end
  std::unique_ptr<AtapiDevice> dev;
};

inline VirtualRig RigFromProfile(vdrive::Profile profile) {
  VirtualRig rig;
  auto drive = std::make_unique<vdrive::EmulatedDrive>(std::move(profile));
  rig.drive = drive.get();
  std::vector<std::unique_ptr<vdrive::VirtualDrive>> drives;
  drives.push_back(std::move(drive));
  Backends backends;
  backends.extra.push_back(vdrive::MakeVirtualBackend(std::move(drives)));
  rig.dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
  RigCheck(rig.dev->SelectDrive(0), "select", "the virtual drive did not open");
  return rig;
}

// SPEC as on the command line ("dvd+rw", "combo:cd-r").
inline VirtualRig Rig(const std::string& spec) {
  std::string error;
  std::optional<vdrive::Profile> profile = vdrive::ResolveProfile(spec, error);
  RigCheck(profile.has_value(), spec, error);
  return RigFromProfile(std::move(*profile));
}

// A JSON profile given as text.
inline VirtualRig JsonRig(const std::string& json) {
  std::string error;
  std::optional<vdrive::Profile> profile = vdrive::ParseJsonProfile(json, "test profile", error);
  RigCheck(profile.has_value(), json, error);
  return RigFromProfile(std::move(*profile));
}

// The disc of a built-in profile, to put into a drive.
inline std::optional<vdrive::Disc> DiscOf(const std::string& name) {
  std::string error;
  std::optional<vdrive::Profile> profile = vdrive::ResolveProfile(name, error);
  RigCheck(profile.has_value(), name, error);
  return profile->disc;
}

}  // namespace dorvex::testrig
