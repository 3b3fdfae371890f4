// dorvex-cli disc-info: the facts about the disc in the selected drive.
#include "drive/info/disc_info.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

int RunDiscInfo(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  PrintRows(std::cout, QueryDiscInfo(*dev).rows);
  return 0;
}

const RegisterCommand kDiscInfo{{"disc-info",
                                 "Show the disc's type, maker, media id, capacities, layers and "
                                 "speeds",
                                 [](CLI::App&) { return RunDiscInfo; }}};

}  // namespace
}  // namespace dorvex::cli
