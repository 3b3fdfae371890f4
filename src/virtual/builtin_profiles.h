#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "virtual/disc.h"
#include "virtual/drive_model.h"

namespace dorvex::vdrive {

// A built-in disc profile; `empty` has no disc.
struct DiscProfile {
  std::string name;
  std::string description;
  std::optional<Disc> disc;
};

inline constexpr std::string_view kDefaultDriveModel = "writer";

const std::vector<DriveModel>& BuiltinDriveModelTable();
const std::vector<DiscProfile>& BuiltinDiscTable();
const DriveModel* FindDriveModel(std::string_view name);
const DiscProfile* FindDiscProfile(std::string_view name);
// "a, b, c": the names, for error texts.
std::string DriveModelNames();
std::string DiscProfileNames();

// Drive models and disc profiles from JSON text: lists of {"name", "drive"} and {"name",
// "disc"} (a disc of null with a "description": no disc), each drive and disc read as the
// member of a profile file is, starting from nothing. A "model" or "profile" names one read
// before it. False with the reason in `error` when the text is not understood.
bool ParseProfileLibrary(std::string_view models, std::string_view discs,
                         std::vector<DriveModel>& modelsOut, std::vector<DiscProfile>& discsOut,
                         std::string& error);

}  // namespace dorvex::vdrive
