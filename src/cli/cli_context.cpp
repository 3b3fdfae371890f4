/*
 * Connects the sub-commands to the CLI11 parser and gives them a shared Context. AddCommand
 * creates the sub-command, adds --json and --progress when the command offers them, and wraps the
 * command's run function so that the parsed output options reach the Context before it runs.
 * Commands collect in CommandRegistry through RegisterCommand objects. Context::Device builds the
 * drive object from the system back ends plus any virtual drives. SelectedDevice builds on Device
 * and opens the drive chosen with -d.
 */
#include "cli/cli_context.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "system/error_text.h"
#include "system/text.h"
#include "virtual/virtual_backend.h"

namespace dorvex::cli {

namespace {

TransportMode ModeFromText(const std::string& text) {
  // Each transport has two accepted spellings. Any other text, "auto" included, gives Automatic.
  if (text == "sg" || text == "aspi") return TransportMode::AspiPreferred;
  if (text == "sr" || text == "spti") return TransportMode::Spti;
  return TransportMode::Automatic;
}

}  // namespace

std::function<int(Context&)> AddCommand(CLI::App& parent, const Command& command) {
  CLI::App* sub = parent.add_subcommand(command.name, command.description);
  // The flags are kept in a shared_ptr because CLI11 writes into them while parsing, after
  // AddCommand has returned; the run functions hold on to them.
  auto output = std::make_shared<OutputOptions>();
  if (command.outputs != Outputs::kText) {
    sub->add_flag("--json", output->json,
                  "Write the result as one JSON document on standard output (see "
                  "docs/json-output.md)");
  }
  if (command.outputs == Outputs::kJsonAndProgress) {
    auto progress = std::make_shared<std::string>("text");
    sub->add_option("--progress", *progress,
                    "The progress on standard error: text, or json (one JSON object a line)")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("text|json");
    // The command's own setup runs after --json and --progress are added, so its options come
    // after them in the help.
    auto run = command.setup(*sub);
    return [output, progress, run](Context& context) {
      // The progress text is turned into a flag only at run time, once parsing has filled it in.
      output->progressJson = *progress == "json";
      context.SetOutput(*output);
      return run(context);
    };
  }
  auto run = command.setup(*sub);
  return [output, run](Context& context) {
    context.SetOutput(*output);
    return run(context);
  };
}

std::vector<Command>& CommandRegistry() {
  // A function-local static is built on first use, so RegisterCommand objects in other files can
  // add to it during static initialisation whatever order those files run in.
  static std::vector<Command> commands;
  return commands;
}

AtapiDevice* Context::Device() {
  // A device built once is kept. A failed build leaves device_ null, so the next call tries again
  // and prints its message again.
  if (device_) return device_.get();
  std::vector<std::string> specs = vdrive::VirtualDrivesFromEnvironment();
  // Drives from the environment come first, then those from --virtual-drive, in the order given.
  specs.insert(specs.end(), options_.virtualDrives.begin(), options_.virtualDrives.end());

  // Too many virtual drives are refused before any back end is built.
  if (specs.size() > AtapiDevice::kMaxDrives) {
    std::cerr << "Virtual drive: " << specs.size() << " virtual drives asked for; the drive "
              << "list holds at most " << AtapiDevice::kMaxDrives << " drives.\n";
    return nullptr;
  }
  Backends backends = SystemBackends();
  if (!specs.empty()) {
    std::string error;
    auto virtualBackend = vdrive::MakeVirtualBackend(specs, options_.pace, error);
    if (!virtualBackend) {
      std::cerr << "Virtual drive: " << TerminalText(error) << "\n";
      return nullptr;
    }
    backends.extra.push_back(std::move(virtualBackend));
  }
  device_ = std::make_unique<AtapiDevice>(ModeFromText(options_.transport), std::move(backends));
  return device_.get();
}

AtapiDevice* Context::SelectedDevice() {
  AtapiDevice* dev = Device();
  if (dev == nullptr) return nullptr;
  if (dev->DriveCount() == 0) {
    std::cerr << "No Drive Detected!\n" << NoDriveHint();
    return nullptr;
  }
  const int index = options_.driveIndex;
  // Rejects negative indexes as well as those past the end; with 2 drives, only 0 and 1 pass.
  if (index < 0 || index >= dev->DriveCount()) {
    std::cerr << "No drive " << index << ": there are " << dev->DriveCount()
              << " drive(s), numbered from 0 (see 'dorvex-cli list').\n";
    return nullptr;
  }
  if (!dev->SelectDrive(static_cast<size_t>(index))) {
    // The drive's root goes into the message when a record exists, "?" otherwise; the reason comes
    // from the device's last system error.
    const DriveRecord* record = dev->DriveAt(static_cast<size_t>(index));
    std::cerr << "Cannot open drive " << index << " (" << (record ? record->root : "?")
              << "): " << SystemErrorText(dev->LastResult().sysError) << ".\n"
              << NoDriveHint();
    return nullptr;
  }
  return dev;
}

std::string NoDriveHint() {
#ifdef _WIN32
  return "Dorvex talks to drives through SPTI (drive letters of CD/DVD drives, which needs an\n"
         "administrator) or an ASPI manager (WNASPI32.DLL).\n"
         "  - Run dorvex-cli from a console started as administrator\n"
         "  - Or install an ASPI manager and run with --transport aspi\n"
         "  - Without a drive, try a virtual one: dorvex-cli --virtual-drive cd-r list\n";
#else
  return "Dorvex talks to drives through /dev/sg* (SCSI generic driver) or /dev/sr* (block "
         "devices).\n"
         "  - Load the generic driver: sudo modprobe sg\n"
         "  - Give your user access: sudo usermod -aG cdrom $USER (log in again), or check the\n"
         "    permissions of /dev/sg* and /dev/sr*\n"
         "  - Without a drive, try a virtual one: dorvex-cli --virtual-drive cd-r list\n";
#endif
}

}  // namespace dorvex::cli
