/*
 * Builds the environment a child process needs to run with the virtual-drive library preloaded,
 * and wraps RunChild for the probe, the CLI with and without the library, and other programs.
 * PreloadEnv sets the preload list, the drive spec, a pinned host number and an emptied drive
 * list. Caller extras are applied last.
 */
#include "preload_env.h"

namespace dorvex::preload_test {

std::map<std::string, std::string> PreloadEnv(const std::string& drives,
                                              std::map<std::string, std::string> extra) {
  std::string preload = DORVEX_PRELOAD_LIBRARY;
  const std::string first = DORVEX_PRELOAD_FIRST;
  // A configured first library goes ahead of the main one, joined by a colon: "a.so" and "b.so"
  // give "a.so:b.so".
  if (!first.empty()) preload = first + ":" + preload;
  std::map<std::string, std::string> env{
      {"LD_PRELOAD", preload},
      {"DORVEX_VDRIVE", drives},
      // Pinned so the addresses do not depend on the SCSI hosts of the machine.
      {"DORVEX_VDRIVE_HOST", "3"},
      // Nothing of the test environment reaches the children's drive lists.
      {"DORVEX_VIRTUAL_DRIVES", ""},
  };
  // Extras are written over the defaults, so a key such as DORVEX_VDRIVE_HOST passed here replaces
  // the pinned value.
  for (auto& [name, value] : extra) env[name] = value;
  return env;
}

ChildResult Probe(const std::string& drives, const std::vector<std::string>& args,
                  std::map<std::string, std::string> extra) {
  return RunChild(DORVEX_PRELOAD_PROBE, args, PreloadEnv(drives, std::move(extra)));
}

ChildResult CliThroughLibrary(const std::string& drives, const std::vector<std::string>& args,
                              std::map<std::string, std::string> extra) {
  return RunChild(DORVEX_CLI, args, PreloadEnv(drives, std::move(extra)));
}

ChildResult CliInProcess(const std::vector<std::string>& args) {
  return RunChild(DORVEX_CLI, args, {{"LD_PRELOAD", ""}, {"DORVEX_VIRTUAL_DRIVES", ""}});
}

ChildResult PeerTool(const std::string& program, const std::string& drives,
                     const std::vector<std::string>& args) {
  auto env = PreloadEnv(drives, {{"ASAN_OPTIONS", "detect_leaks=0"}});
  return RunChild(program, args, env);
}

}  // namespace dorvex::preload_test
