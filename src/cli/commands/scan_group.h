#pragma once

#include <vector>

#include "cli/cli_context.h"

// dorvex-cli scan KIND: the scans register themselves here, each from its own file, and the
// `scan` command runs the one chosen.
namespace dorvex::cli {

std::vector<Command>& ScanCommandRegistry();

struct RegisterScanCommand {
  explicit RegisterScanCommand(Command command) {
    ScanCommandRegistry().push_back(std::move(command));
  }
};

}  // namespace dorvex::cli
