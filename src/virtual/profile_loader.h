#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "virtual/disc.h"
#include "virtual/drive_model.h"

namespace dorvex::vdrive {

// Everything a virtual drive starts from: the drive model, the disc (none for an empty
// drive) and the seed of its measuring models.
struct Profile {
  DriveModel drive;
  std::optional<Disc> disc;
  uint64_t seed = 1;
};

// A SPEC: a built-in disc profile name ("cd-r"), a built-in drive model name (empty drive),
// DRIVE:DISC ("dvd-rom:cd-r"), or the path of a JSON profile file. Null with the reason in
// `error` when it is not understood.
std::optional<Profile> ResolveProfile(const std::string& text, std::string& error);

// A JSON profile from its file, or from its text (`origin` names it in error texts).
std::optional<Profile> LoadJsonProfile(const std::string& path, std::string& error);
std::optional<Profile> ParseJsonProfile(const std::string& json, const std::string& origin,
                                        std::string& error);

}  // namespace dorvex::vdrive
