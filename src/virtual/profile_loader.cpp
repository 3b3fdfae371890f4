/*
 * Turns a SPEC text into a Profile by trying, in order, a built-in disc profile name (put in the
 * default drive model), a built-in drive model name (an empty drive), a JSON profile file, and
 * last DRIVE:DISC. Every profile built here from names gets seed 1.
 */
#include "virtual/profile_loader.h"

#include "virtual/builtin_profiles.h"

namespace dorvex::vdrive {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A slash anywhere or a ".json" ending makes the text a file path, so "dvd-rom:x/y" is loaded as a
// file before any colon split.
bool LooksLikePath(const std::string& text) {
  return text.find('/') != std::string::npos || EndsWith(text, ".json");
}

}  // namespace

std::optional<Profile> ResolveProfile(const std::string& text, std::string& error) {
  const DriveModel* defaultDrive = FindDriveModel(kDefaultDriveModel);
  if (const DiscProfile* disc = FindDiscProfile(text)) {
    return Profile{*defaultDrive, disc->disc, 1};
  }
  if (const DriveModel* drive = FindDriveModel(text)) {
    return Profile{*drive, std::nullopt, 1};
  }
  if (LooksLikePath(text)) return LoadJsonProfile(text, error);

  // Split at the first colon: "a:b:c" gives drive "a" and disc "b:c".
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    error = "unknown virtual drive '" + text + "': not a built-in disc profile (" +
            DiscProfileNames() + "), not DRIVE:DISC and not a JSON profile file";
    return std::nullopt;
  }
  const std::string driveName = text.substr(0, colon);
  const std::string discName = text.substr(colon + 1);
  const DriveModel* drive = FindDriveModel(driveName);
  if (!drive) {
    error = "unknown drive model '" + driveName + "' (built-in models: " + DriveModelNames() + ")";
    return std::nullopt;
  }
  const DiscProfile* disc = FindDiscProfile(discName);
  if (!disc) {
    error =
        "unknown disc profile '" + discName + "' (built-in profiles: " + DiscProfileNames() + ")";
    return std::nullopt;
  }
  return Profile{*drive, disc->disc, 1};
}

}  // namespace dorvex::vdrive
