#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/error_text.h"
#include "system/regular_file.h"

namespace dorvex {

std::string NotRegularFileText(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

// O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer; the
// kind is then checked on the open descriptor, so the path cannot change in between.
RegularFileReader::RegularFileReader(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error_ = SystemErrorText(errno);
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error_ = SystemErrorText(errno);
    close(fd);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    error_ = NotRegularFileText(info.st_mode);
    notRegular_ = true;
    close(fd);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  size_ = static_cast<uint64_t>(info.st_size);
}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) close(fd_);
}

long long RegularFileReader::Read(char* out, size_t size) {
  for (;;) {
    const ssize_t n = read(fd_, out, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error_ = SystemErrorText(errno);
    return -1;
  }
}

}  // namespace dorvex
