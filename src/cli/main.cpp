// dorvex-cli: the command-line front end.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"
#include "system/os_info.h"

int main(int argc, char** argv) {
  using namespace dorvex::cli;
  CLI::App app{"Dorvex " + dorvex::OSInfo::FileVersion() +
               ": judges optical drives and the discs in them"};
  // Commands may follow each other on one line; they share one drive object, so a virtual
  // disc written by the first is the disc the next one reads. The first failure ends the run.
  app.require_subcommand(1, 0);
  app.set_version_flag("--version", dorvex::OSInfo::FileVersion());

  GlobalOptions options;
  app.add_option("--virtual-drive", options.virtualDrives,
                 "Add a virtual drive: a disc profile, DRIVE:DISC, or a JSON profile file")
      ->type_name("PROFILE");
  app.add_option("--transport", options.transport, "Transport: auto, sg or sr")
      ->check(CLI::IsMember({"auto", "sg", "sr"}));
  app.add_option("-d,--drive", options.driveIndex, "Drive index (see 'list')");
  app.add_option("--pace", options.pace,
                 "Run virtual drives N times faster than real time (0: as fast as possible)")
      ->check(CLI::NonNegativeNumber);

  Context context(options);
  int status = 0;
  for (const Command& command : CommandRegistry()) {
    CLI::App* sub = app.add_subcommand(command.name, command.description);
    auto run = command.setup(*sub);
    sub->callback([&status, &context, run] {
      if (status == 0) status = run(context);
    });
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return status;
}
