/*
 * Windows form of RegularFileReader on the C runtime's descriptors: the file is opened in binary
 * mode and is not inherited by child processes. It is kept only when its mode says regular;
 * otherwise NotRegularFileText names its kind.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "system/error_text.h"
#include "system/regular_file.h"

namespace dorvex {

std::string NotRegularFileText(unsigned mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return "a folder, not a regular file";
  if ((mode & _S_IFMT) == _S_IFCHR) return "a device, not a regular file";
  return "not a regular file";
}

RegularFileReader::RegularFileReader(const std::filesystem::path& file) {
  const int fd = _wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    error_ = std::generic_category().message(errno);
    return;
  }
  struct _stat64 info {};
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    error_ = NotRegularFileText(info.st_mode);
    notRegular_ = true;
    _close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(info.st_size);
}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) _close(fd_);
}

long long RegularFileReader::Read(char* out, size_t size) {
  // _read takes an unsigned count and returns an int, so a request above INT_MAX is cut to INT_MAX
  // and the caller reads the rest on its next call.
  const int n = _read(fd_, out, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
  if (n < 0) error_ = std::generic_category().message(errno);
  return n;
}

}  // namespace dorvex
