// dorvex-cli disc-info: the facts about the disc in the selected drive.
#include "drive/info/disc_info.h"

#include <iostream>

#include "cli/cli_context.h"
#include "cli/commands/test_run.h"
#include "cli/json/json_document.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

// Exits 1 when no drive is selected, otherwise 0. The disc is queried once, and its rows go out
// either as plain text rows or, with JSON output, inside a "disc-info" document.
int RunDiscInfo(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  const DiscInfo info = QueryDiscInfo(*dev);
  if (!context.Output().json) {
    PrintRows(std::cout, info.rows);
    return 0;
  }
  // The document names the drive with its padding removed and then carries the same rows that the
  // text form prints.
  JsonWriter json = StartDocument("disc-info");
  json.Member("drive", Unpadded(DriveName(*dev)));
  WriteRows(json, info.rows);
  PrintDocument(json);
  return 0;
}

// Registers disc-info with JSON output. The setup lambda adds no options of its own and hands back
// RunDiscInfo.
const RegisterCommand kDiscInfo{{"disc-info",
                                 "Show the disc's type, maker, media id, capacities, layers and "
                                 "speeds",
                                 [](CLI::App&) { return RunDiscInfo; }, Outputs::kJson}};

}  // namespace
}  // namespace dorvex::cli
