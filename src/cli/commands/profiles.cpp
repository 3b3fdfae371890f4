// dorvex-cli profiles: the built-in drive models and disc profiles of the virtual drive.
#include <algorithm>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/json/json_document.h"
#include "system/text.h"
#include "virtual/virtual_drive.h"

namespace dorvex::cli {
namespace {

// Each description starts in the same column. The widest name sets the width every name is padded
// to, so with the names "cd-r" and "dvd-rom" each name is padded to 7 characters before the
// two-space gap. An empty list prints only the heading.
void PrintProfiles(const char* heading, const std::vector<vdrive::ProfileInfo>& profiles) {
  size_t width = 0;
  for (const auto& p : profiles) width = std::max(width, p.name.size());
  std::cout << heading << ":\n";
  for (const auto& p : profiles) {
    std::cout << "  " << PadString(p.name, width, ' ', false) << "  " << p.description << '\n';
  }
}

void WriteProfiles(JsonWriter& json, const char* key,
                   const std::vector<vdrive::ProfileInfo>& profiles) {
  // Each profile becomes one object holding its name and description, in an array under `key`. An
  // empty list gives an empty array.
  json.Key(key).BeginArray();
  for (const auto& p : profiles) {
    json.BeginObject().Member("name", p.name).Member("description", p.description).EndObject();
  }
  json.EndArray();
}

int RunProfiles(Context& context) {
  // JSON output replaces the whole text listing, including the usage hint. Both paths return 0.
  if (context.Output().json) {
    JsonWriter json = StartDocument("profiles");
    WriteProfiles(json, "driveModels", vdrive::BuiltinDriveModels());
    WriteProfiles(json, "discProfiles", vdrive::BuiltinDiscProfiles());
    PrintDocument(json);
    return 0;
  }
  PrintProfiles("Drive models", vdrive::BuiltinDriveModels());
  PrintProfiles("Disc profiles", vdrive::BuiltinDiscProfiles());
  std::cout << "Use --virtual-drive DISC or DRIVE:DISC, e.g. --virtual-drive dvd-rom:cd-r.\n";
  return 0;
}

// The command adds no options of its own: its setup lambda ignores the app and hands back
// RunProfiles. Outputs::kJson lets it take the JSON output choice.
const RegisterCommand kProfiles{{"profiles",
                                 "List the virtual drive's built-in drive models and disc "
                                 "profiles",
                                 [](CLI::App&) { return RunProfiles; }, Outputs::kJson}};

}  // namespace
}  // namespace dorvex::cli
