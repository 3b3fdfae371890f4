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

}  // namespace dorvex::vdrive
