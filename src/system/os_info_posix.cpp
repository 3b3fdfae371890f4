#include <filesystem>
#include <system_error>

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

std::string OSInfo::FileVersion() {
  return kVersionText;
}

}  // namespace dorvex
