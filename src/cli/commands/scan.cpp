// dorvex-cli scan: the group of scans (bler, ...); each registers in ScanCommandRegistry.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/commands/scan_group.h"

namespace dorvex::cli {

std::vector<Command>& ScanCommandRegistry() {
  static std::vector<Command> commands;
  return commands;
}

namespace {

std::function<int(Context&)> SetUpScan(CLI::App& app) {
  app.require_subcommand(1);
  // The chosen scan's callback runs before this command's, and leaves its run function here.
  auto chosen = std::make_shared<std::function<int(Context&)>>();
  for (const Command& command : ScanCommandRegistry()) {
    auto run = AddCommand(app, command);
    app.get_subcommand(command.name)->callback([chosen, run] { *chosen = run; });
  }
  return [chosen](Context& context) { return *chosen ? (*chosen)(context) : 1; };
}

const RegisterCommand kScan{{"scan", "Error-rate scans of the loaded disc", SetUpScan}};

}  // namespace
}  // namespace dorvex::cli
