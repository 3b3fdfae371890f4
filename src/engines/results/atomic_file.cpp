#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engines/results/result_files.h"

namespace dorvex {

namespace {

FileResult Failure(const std::filesystem::path& file, int error) {
  return {false, "Unable to create file ! " + file.string() + ": " + std::strerror(error)};
}

}  // namespace

FileResult WriteFileAtomically(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path temp = file;
  temp += ".XXXXXX";
  std::string pattern = temp.string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Failure(file, errno);
  // mkstemp makes the file private; a result file gets the usual permissions.
  fchmod(fd, 0644);

  const char* data = text.data();
  size_t left = text.size();
  int error = 0;
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(pattern.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(pattern.c_str());
    return Failure(file, error);
  }
  return {};
}

}  // namespace dorvex
