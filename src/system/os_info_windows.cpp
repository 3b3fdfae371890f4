/*
 * Answers OSInfo's questions on Windows, mostly around the running program's own file path. The
 * temporary folder falls back to that file's folder. The version is read from that file's version
 * resource and falls back to the build's text. The home folder comes from the environment only.
 */
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "system/os_info.h"
#include "system/version.h"

namespace dorvex {

namespace {

std::string ProgramFile() {
  std::vector<char> name(MAX_PATH);
  // GetModuleFileNameA truncates a path that does not fit and returns the buffer size, so only a
  // count below the size is whole; otherwise the buffer doubles (260, 520, 1040...) and the call
  // is repeated.
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) return std::string(name.data(), n);
    name.resize(name.size() * 2);
  }
}

}  // namespace

std::string OSInfo::TempPath() {
  char buffer[1024] = {};
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  // A count of 0 means failure, and a count not below the buffer size is the size it would need,
  // so both leave the path empty.
  std::string path = n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
  if (path.empty()) {
    // No temporary folder: the program's own folder.
    path = ProgramFile();
    const size_t slash = path.find_last_of("\\/");
    path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  }
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return path;
}

std::string OSInfo::HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  const char* profile = std::getenv("USERPROFILE");
  return profile != nullptr ? profile : "";
}

std::string OSInfo::FileVersion() {
  const std::string file = ProgramFile();
  DWORD ignored = 0;
  const DWORD size = file.empty() ? 0 : GetFileVersionInfoSizeA(file.c_str(), &ignored);
  std::vector<char> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoA(file.c_str(), 0, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) ||
      info == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
    // A program file without its version resource still knows what it was built as.
    return kVersionText;
  }
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS));
}

}  // namespace dorvex
