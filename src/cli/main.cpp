// dorvex-cli: the command-line front end.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/cli_context.h"
#include "system/console.h"
#include "system/error_text.h"
#include "system/os_info.h"
#include "system/text.h"

namespace {

// A pace must be a finite number: 0, or a factor a user can watch and still stop.
CLI::Validator PaceCheck() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double pace = 0;
        try {
          size_t used = 0;
          pace = std::stod(text, &used);
          if (used != text.size()) return "expected a number, got '" + text + "'";
        } catch (const std::exception&) {
          return "expected a number, got '" + text + "'";
        }
        if (pace == 0 || (pace >= 0.01 && pace <= 1e6)) return std::string();
        return "expected 0 or a number from 0.01 to 1000000, got '" + text + "'";
      },
      "PACE");
}

// What was printed must have reached standard output: a full disk or /dev/full is a failure
// with its reason. A reader that went away on purpose (head) is not.
int FinishStandardOutput(int status) {
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return status;
  if (dorvex::StdoutReaderGone()) return status;
  std::cerr << "dorvex-cli: standard output could not be written ("
            << (!flushed && error != 0 ? dorvex::SystemErrorText(error) : "a write failed")
            << "); what it shows is incomplete. Write the output where there is room.\n";
  return status == 0 ? 1 : status;
}

}  // namespace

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
      ->type_name("PROFILE")
      // One profile per --virtual-drive: the word after it is a command, not a second drive.
      ->allow_extra_args(false);
#ifdef _WIN32
  app.add_option("--transport", options.transport, "Transport: auto, aspi or spti")
      ->check(CLI::IsMember({"auto", "aspi", "spti"}));
#else
  app.add_option("--transport", options.transport, "Transport: auto, sg or sr")
      ->check(CLI::IsMember({"auto", "sg", "sr"}));
#endif
  app.add_option("-d,--drive", options.driveIndex, "Drive index (see 'list')");
  app.add_option("--pace", options.pace,
                 "Run virtual drives N times faster than real time, 0.01 to 1000000 (0: as "
                 "fast as possible)")
      ->check(PaceCheck());

  Context context(options);
  int status = 0;
  for (const Command& command : CommandRegistry()) {
    auto run = AddCommand(app, command);
    app.get_subcommand(command.name)->callback([&status, &context, run] {
      if (status == 0) status = run(context);
    });
  }

  // Output piped into a program that stops reading (head) must not end a scan or the writing
  // of its files: writes to the closed pipe fail with EPIPE instead.
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Past a file size limit (ulimit -f) a write fails with EFBIG, which the writer of that file
  // reports, instead of the signal ending the whole run.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A word that is no command reads as a missing one to the parser: name it instead.
    if (const std::vector<std::string> extra = app.remaining();
        !extra.empty() && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      std::string names;
      for (const CLI::App* command : app.get_subcommands({})) {
        names += (names.empty() ? "" : ", ") + command->get_name();
      }
      std::cerr << "Unknown command \"" << dorvex::TerminalText(extra.front())
                << "\". The commands are " << names << " (dorvex-cli --help describes them).\n";
      return FinishStandardOutput(1);
    }
    // --help and --version end with 0; every usage error with 1, as documented.
    return FinishStandardOutput(app.exit(e) == 0 ? 0 : 1);
  }
  return FinishStandardOutput(status);
}
