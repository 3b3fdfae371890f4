#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"

namespace dorvex::burning_test {

using preload_test::ChildResult;

// The tool's path; the test is skipped when the tool is not installed.
#define REQUIRE_TOOL(variable, name)                            \
  const std::string variable = preload_test::FindProgram(name); \
  if (variable.empty()) GTEST_SKIP() << name << " is not installed (see scripts/install-deps.sh)"

// A folder of its own for one test, removed with it.
class WorkDir {
 public:
  WorkDir();
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// `blocks` of 2048 bytes, different for each seed.
std::vector<uint8_t> MakeImage(uint32_t blocks, uint32_t seed);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);

// A program from the system with the library loaded and the drives of `drives`
// (DORVEX_VDRIVE) in it; `extra` adds to the environment.
ChildResult WithDrives(const std::string& program, const std::string& drives,
                       const std::vector<std::string>& args,
                       std::map<std::string, std::string> extra = {});

}  // namespace dorvex::burning_test
