/*
 * Helpers for the burning tests: a temporary work folder for each test, seeded random disc images,
 * whole-file reads and writes, and WithDrives, which starts a system program with the preload
 * library in LD_PRELOAD and the virtual drives named in its environment.
 */
#include "burning_env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace dorvex::burning_test {

WorkDir::WorkDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dorvex-burn-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; when it fails path_ stays empty, which the burn test
  // checks through Path().
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

WorkDir::~WorkDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> MakeImage(uint32_t blocks, uint32_t seed) {
  std::vector<uint8_t> image(size_t{blocks} * 2048);
  std::mt19937 random(seed);
  // Each byte comes from an mt19937 seeded with `seed`, so one seed always gives the same image.
  for (auto& b : image) b = static_cast<uint8_t>(random());
  return image;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ChildResult WithDrives(const std::string& program, const std::string& drives,
                       const std::vector<std::string>& args,
                       std::map<std::string, std::string> extra) {
  std::string preload = DORVEX_PRELOAD_LIBRARY;
  const std::string first = DORVEX_PRELOAD_FIRST;
  // A non-empty DORVEX_PRELOAD_FIRST goes ahead of the library, joined by a colon.
  if (!first.empty()) preload = first + ":" + preload;
  std::map<std::string, std::string> env{
      {"LD_PRELOAD", preload},
      {"DORVEX_VDRIVE", drives},
      {"DORVEX_VDRIVE_HOST", "3"},
      {"DORVEX_VIRTUAL_DRIVES", ""},
      // The programs' own leaks are not ours to report.
      {"ASAN_OPTIONS", "detect_leaks=0"},
  };
  // Entries of `extra` replace defaults of the same name.
  for (auto& [name, value] : extra) env[name] = value;
  return preload_test::RunChild(program, args, env, 120);
}

}  // namespace dorvex::burning_test
