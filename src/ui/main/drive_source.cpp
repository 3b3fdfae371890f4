/*
 * Makes drive objects from the machine's back ends plus one virtual back end built from the stored
 * specs. A new spec is kept only when its profile resolves.
 */
#include "ui/main/drive_source.h"

#include "virtual/profile_loader.h"
#include "virtual/virtual_backend.h"
#include "virtual/virtual_drive.h"

namespace dorvex::ui {

DriveSource::DriveSource(std::vector<std::string> virtualSpecs, double pace, RealBackends real)
    : specs_(std::move(virtualSpecs)), pace_(pace), real_(std::move(real)) {}

std::unique_ptr<AtapiDevice> DriveSource::Open(TransportMode mode, std::string& error) const {
  // An injected function, when set, replaces LinuxBackends as the source of real drives.
  Backends backends = real_ ? real_() : LinuxBackends();
  if (!specs_.empty()) {
    auto virtualBackend = vdrive::MakeVirtualBackend(specs_, pace_, error);
    // A spec that fails yields no drive object at all, with the reason left in `error`; the real
    // drives are not opened alone.
    if (!virtualBackend) return nullptr;
    backends.extra.push_back(std::move(virtualBackend));
  }
  return std::make_unique<AtapiDevice>(mode, std::move(backends));
}

bool DriveSource::AddVirtualDrive(const std::string& spec, std::string& error) {
  // Only a spec that resolves is stored; its drive appears at the next Open.
  if (!vdrive::ResolveProfile(spec, error)) return false;
  specs_.push_back(spec);
  return true;
}

std::vector<std::pair<std::string, std::string>> VirtualDiscChoices() {
  std::vector<std::pair<std::string, std::string>> choices;
  for (const auto& p : vdrive::BuiltinDiscProfiles()) choices.emplace_back(p.name, p.description);
  return choices;
}

}  // namespace dorvex::ui
