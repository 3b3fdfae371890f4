#pragma once

#include <map>
#include <string>
#include <vector>

#include "child_process.h"

namespace dorvex::preload_test {

// What a child needs to run against virtual drives: LD_PRELOAD (the sanitizer runtime
// first in a sanitized build, as it must be) and DORVEX_VDRIVE.
std::map<std::string, std::string> PreloadEnv(const std::string& drives,
                                              std::map<std::string, std::string> extra = {});

// The probe program with the library loaded.
ChildResult Probe(const std::string& drives, const std::vector<std::string>& args,
                  std::map<std::string, std::string> extra = {});

// dorvex-cli with the library loaded (no --virtual-drive: it finds the drives itself).
ChildResult CliThroughLibrary(const std::string& drives, const std::vector<std::string>& args,
                              std::map<std::string, std::string> extra = {});

// dorvex-cli with in-process virtual drives and no library.
ChildResult CliInProcess(const std::vector<std::string>& args);

// A program from the system with the library loaded; its own leaks are not ours to report.
ChildResult PeerTool(const std::string& program, const std::string& drives,
                     const std::vector<std::string>& args);

}  // namespace dorvex::preload_test
