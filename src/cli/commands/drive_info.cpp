// dorvex-cli drive-info: bus, identity, firmware, flash ROM, region state and burst rate.
#include "drive/info/drive_info.h"

#include <iostream>

#include "cli/cli_context.h"
#include "cli/commands/test_run.h"
#include "cli/json/json_document.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

// Exits 1 when no drive is selected. Otherwise the rows from QueryDriveInfo are printed as text
// or, with JSON output, as a "drive-info" document under the unpadded drive name, and the exit is
// 0.
int RunDriveInfo(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  const std::vector<InfoRow> rows = QueryDriveInfo(*dev);
  if (!context.Output().json) {
    PrintRows(std::cout, rows);
    return 0;
  }
  JsonWriter json = StartDocument("drive-info");
  json.Member("drive", Unpadded(DriveName(*dev)));
  WriteRows(json, rows);
  PrintDocument(json);
  return 0;
}

// Registered with JSON output and no options of its own.
const RegisterCommand kDriveInfo{
    {"drive-info", "Show the drive's bus, identity, date code, flash ROM, region and burst rate",
     [](CLI::App&) { return RunDriveInfo; }, Outputs::kJson}};

}  // namespace
}  // namespace dorvex::cli
