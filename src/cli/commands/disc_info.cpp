// dorvex-cli disc-info: the facts about the disc in the selected drive.
#include "drive/info/disc_info.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"

namespace dorvex::cli {
namespace {

int RunDiscInfo(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  for (const InfoRow& row : QueryDiscInfo(*dev).rows) {
    std::cout << row.caption << '\t' << row.value << '\n';
  }
  return 0;
}

const RegisterCommand kDiscInfo{{"disc-info",
                                 "Show the disc's type, maker, media id, capacities, layers and "
                                 "speeds",
                                 [](CLI::App&) { return RunDiscInfo; }}};

}  // namespace
}  // namespace dorvex::cli
