/*
 * Create resolves the SPEC with ResolveProfile and builds an EmulatedDrive from the profile. When
 * the SPEC fails, it returns null and leaves the reason ResolveProfile wrote in `error`. The two
 * list functions copy each built-in entry's name and description in table order.
 */
#include "virtual/virtual_drive.h"

#include "virtual/builtin_profiles.h"
#include "virtual/emulated_drive.h"

namespace dorvex::vdrive {

std::unique_ptr<VirtualDrive> VirtualDrive::Create(const std::string& text, std::string& error) {
  auto profile = ResolveProfile(text, error);
  if (!profile) return nullptr;
  return std::make_unique<EmulatedDrive>(std::move(*profile));
}

std::vector<ProfileInfo> BuiltinDriveModels() {
  std::vector<ProfileInfo> list;
  for (const DriveModel& d : BuiltinDriveModelTable()) list.push_back({d.name, d.description});
  return list;
}

std::vector<ProfileInfo> BuiltinDiscProfiles() {
  std::vector<ProfileInfo> list;
  for (const DiscProfile& p : BuiltinDiscTable()) list.push_back({p.name, p.description});
  return list;
}

}  // namespace dorvex::vdrive
