// dorvex-cli drive-info: bus, identity, firmware, flash ROM, region state and burst rate.
#include "drive/info/drive_info.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

int RunDriveInfo(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  PrintRows(std::cout, QueryDriveInfo(*dev));
  return 0;
}

const RegisterCommand kDriveInfo{
    {"drive-info", "Show the drive's bus, identity, date code, flash ROM, region and burst rate",
     [](CLI::App&) { return RunDriveInfo; }}};

}  // namespace
}  // namespace dorvex::cli
