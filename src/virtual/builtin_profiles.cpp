// The built-in drive models and disc profiles: JSON under src/virtual/profiles/, built into
// the library and read once by the profile loader. The disc kind each disc profile is meant
// to identify as is listed in docs/virtual-drive.md.
#include "virtual/builtin_profiles.h"

#include <cstdio>
#include <cstdlib>

#include "virtual/profiles/disc_profiles_json.h"
#include "virtual/profiles/drive_models_json.h"

namespace dorvex::vdrive {

namespace {

struct Library {
  std::vector<DriveModel> models;
  std::vector<DiscProfile> discs;
};

const Library& Builtins() {
  static const Library library = [] {
    Library l;
    std::string error;
    if (!ParseProfileLibrary(kDriveModelsJson, kDiscProfilesJson, l.models, l.discs, error)) {
      // Built into the program and checked by its tests: a fault of the build, not of use.
      std::fprintf(stderr, "dorvex: %s\n", error.c_str());
      std::abort();
    }
    return l;
  }();
  return library;
}

}  // namespace

const std::vector<DriveModel>& BuiltinDriveModelTable() {
  return Builtins().models;
}

const std::vector<DiscProfile>& BuiltinDiscTable() {
  return Builtins().discs;
}

const DriveModel* FindDriveModel(std::string_view name) {
  for (const DriveModel& d : BuiltinDriveModelTable()) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

const DiscProfile* FindDiscProfile(std::string_view name) {
  for (const DiscProfile& p : BuiltinDiscTable()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string DriveModelNames() {
  std::string names;
  for (const DriveModel& d : BuiltinDriveModelTable()) {
    names += (names.empty() ? "" : ", ") + d.name;
  }
  return names;
}

std::string DiscProfileNames() {
  std::string names;
  for (const DiscProfile& p : BuiltinDiscTable()) names += (names.empty() ? "" : ", ") + p.name;
  return names;
}

}  // namespace dorvex::vdrive
