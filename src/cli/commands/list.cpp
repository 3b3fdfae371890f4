// dorvex-cli list: the drive list and the transport in use.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"

namespace dorvex::cli {
namespace {

int RunList(Context& context) {
  AtapiDevice* dev = context.Device();
  if (dev == nullptr) return 1;
  if (dev->DriveCount() == 0) {
    std::cout << "No Drive Detected!\n";
    std::cerr << NoDriveHint();
    return 1;
  }
  for (size_t i = 0; i < dev->DriveCount(); ++i) {
    if (const DriveRecord* record = dev->DriveAt(i)) std::cout << FormatDriveEntry(*record) << "\n";
  }
  std::cout << "Driver : " << dev->DriverName() << "\n";
  if (const auto& error = dev->AspiLoadError()) {
    std::cerr << error->caption << ": " << error->text << "\n";
  }
  return 0;
}

const RegisterCommand kList{
    {"list", "List the CD/DVD drives and the transport in use", [](CLI::App&) { return RunList; }}};

}  // namespace
}  // namespace dorvex::cli
