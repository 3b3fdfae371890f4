#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive/atapi_device.h"

namespace CLI {
class App;
}

namespace dorvex::cli {

// Options every command shares.
struct GlobalOptions {
  std::vector<std::string> virtualDrives;  // --virtual-drive PROFILE (repeatable)
  std::string transport = "auto";          // --transport auto|sg|sr (auto|aspi|spti)
  int driveIndex = 0;                      // -d N
  double pace = 0.0;                       // --pace N
};

// How a command writes what it found: as text (the default), or as one JSON document on
// standard output (--json); a test's progress as text or as JSON lines on standard error
// (--progress=json).
struct OutputOptions {
  bool json = false;
  bool progressJson = false;
};

// What a command runs with: the options, and the drive object opened on demand.
class Context {
 public:
  explicit Context(GlobalOptions& options) : options_(options) {}

  const GlobalOptions& Options() const { return options_; }
  // The output options of the command running now.
  const OutputOptions& Output() const { return output_; }
  void SetOutput(const OutputOptions& output) { output_ = output; }
  // Builds the drive object (real back ends plus the virtual drives asked for). Null with a
  // message on standard error when a virtual drive PROFILE is not understood.
  AtapiDevice* Device();
  // Device() with the drive of -d selected; null with a message on standard error when there
  // is no drive or it cannot be opened.
  AtapiDevice* SelectedDevice();

 private:
  GlobalOptions& options_;
  OutputOptions output_;
  std::unique_ptr<AtapiDevice> device_;
};

// Which output options a command offers besides its text.
enum class Outputs { kText, kJson, kJsonAndProgress };

// A sub-command: registers its options on `app`, and its run function returns the exit
// status. Each command lives in its own file under commands/ and registers itself.
struct Command {
  std::string name;
  std::string description;
  std::function<std::function<int(Context&)>(CLI::App& app)> setup;
  Outputs outputs = Outputs::kText;
};

// Adds `command` to `parent` with its options (and --json / --progress when it offers them);
// returns its run function, which sets the context's output options first.
std::function<int(Context&)> AddCommand(CLI::App& parent, const Command& command);

std::vector<Command>& CommandRegistry();

struct RegisterCommand {
  explicit RegisterCommand(Command command) { CommandRegistry().push_back(std::move(command)); }
};

// The hint shown when no drive is found.
std::string NoDriveHint();

}  // namespace dorvex::cli
