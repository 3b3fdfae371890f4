/*
 * Carries out the Linux system-call seam on the running kernel, and each call turns a failure into
 * -errno so callers only test the sign. FdHandle and OpenHandle sit on top of any LinuxSys:
 * OpenHandle retries an interrupted open, and the handle later closes through that same object, so
 * a fake seam sees both ends of a descriptor's life. ReadSmallFile opens through OpenHandle on
 * this object.
 */
#include "drive/transports/linux_sys.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace dorvex {

namespace {

// A signal may interrupt any of these calls; none of them has done anything in that case.
constexpr int kMaxInterruptedTries = 100;

// Sysfs attributes are one page at most; anything larger is not what we expect to read.
constexpr size_t kMaxSmallFile = 4096;

// Falls back to -EIO when a call failed without setting errno, so a failure never reads as 0
// (success) or as a descriptor.
int Failure() {
  return errno != 0 ? -errno : -EIO;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

RealLinuxSys& RealLinuxSys::Instance() {
  static RealLinuxSys instance;
  return instance;
}

int RealLinuxSys::Open(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags);
  return fd >= 0 ? fd : Failure();
}

int RealLinuxSys::Close(int fd) {
  // No retry on EINTR: on Linux the descriptor is released whatever close returns.
  return ::close(fd) == 0 ? 0 : Failure();
}

int RealLinuxSys::SgIo(int fd, sg_io_hdr_t& header) {
  return ::ioctl(fd, SG_IO, &header) == 0 ? 0 : Failure();
}

int RealLinuxSys::ReadLink(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return Failure();
  // readlink neither terminates nor reports truncation, so a result that fills the whole buffer
  // may be cut and is refused: with a PATH_MAX of 4096, n == 4096 gives -ENAMETOOLONG.
  if (static_cast<size_t>(n) >= sizeof buffer) return -ENAMETOOLONG;
  target.assign(buffer, static_cast<size_t>(n));
  return 0;
}

int RealLinuxSys::RealPath(const std::string& path, std::string& resolved) {
  std::unique_ptr<char, decltype(&std::free)> result(::realpath(path.c_str(), nullptr), &std::free);
  if (!result) return Failure();
  resolved = result.get();
  return 0;
}

int RealLinuxSys::ReadSmallFile(const std::string& path, std::string& contents) {
  int error = 0;
  FdHandle fd = OpenHandle(*this, path, O_RDONLY | O_CLOEXEC, error);
  if (!fd) return -error;
  contents.clear();
  char buffer[512];
  for (int interrupted = 0;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR && ++interrupted < kMaxInterruptedTries) continue;
      return Failure();
    }
    // Checked before appending, so contents never exceed 4096 bytes. A 4097-byte file reads 8 ×
    // 512 bytes, and the ninth read's single byte gives -EFBIG.
    if (contents.size() + static_cast<size_t>(n) > kMaxSmallFile) return -EFBIG;
    contents.append(buffer, static_cast<size_t>(n));
  }
}

int RealLinuxSys::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return Failure();
  names.clear();
  for (;;) {
    // readdir returns null both at the end and on error, and clearing errno first is what tells
    // the two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? 0 : Failure();
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
}

// A default-made handle has no seam, so it is only marked closed. The result of Close is not
// looked at.
void FdHandle::Reset() {
  if (fd_ >= 0 && sys_ != nullptr) sys_->Close(fd_);
  fd_ = -1;
}

FdHandle OpenHandle(LinuxSys& sys, const std::string& path, int flags, int& sysError) {
  // Starting at -EINTR enters the loop. It ends on success, on any other error, or after 100
  // interrupted tries, which then report EINTR.
  int fd = -EINTR;
  for (int tries = 0; fd == -EINTR && tries < kMaxInterruptedTries; ++tries) {
    fd = sys.Open(path, flags);
  }
  if (fd < 0) {
    sysError = -fd;
    return FdHandle();
  }
  sysError = 0;
  return FdHandle(sys, fd);
}

}  // namespace dorvex
