/*
 * Answers OSInfo's questions on POSIX systems: temporary folder from the standard library or /tmp,
 * home folder from $HOME or the user database, version from the build's text.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "system/os_info.h"
#include "system/version.h"

namespace dorvex {

std::string OSInfo::TempPath() {
  std::error_code error;
  std::string path = std::filesystem::temp_directory_path(error).string();
  if (error || path.empty()) path = "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

std::string OSInfo::HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  // A fixed room for the entry's strings; when it is too small, getpwuid_r fails with ERANGE and
  // the result is empty.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

std::string OSInfo::FileVersion() {
  return kVersionText;
}

}  // namespace dorvex
