#pragma once

#include <scsi/sg.h>

#include <string>
#include <utility>
#include <vector>

namespace dorvex {

// The system calls the Linux transports make, behind one interface so that tests can play
// the kernel: a fake sysfs tree, nodes that refuse to open, SG_IO answers and errno values.
// Every call returns 0 (or a descriptor) on success and -errno on failure.
class LinuxSys {
 public:
  virtual ~LinuxSys() = default;

  virtual int Open(const std::string& path, int flags) = 0;
  virtual int Close(int fd) = 0;
  virtual int SgIo(int fd, sg_io_hdr_t& header) = 0;
  // The target of a symbolic link, as stored in the link.
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // The absolute path with every link resolved.
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;
  // The whole contents of a small file (a sysfs attribute).
  virtual int ReadSmallFile(const std::string& path, std::string& contents) = 0;
  // The entry names of a directory, without "." and "..", in no particular order.
  virtual int ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
};

// The running system.
class RealLinuxSys final : public LinuxSys {
 public:
  static RealLinuxSys& Instance();

  int Open(const std::string& path, int flags) override;
  int Close(int fd) override;
  int SgIo(int fd, sg_io_hdr_t& header) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int RealPath(const std::string& path, std::string& resolved) override;
  int ReadSmallFile(const std::string& path, std::string& contents) override;
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
};

// An open file descriptor that closes itself through the seam that opened it.
class FdHandle {
 public:
  FdHandle() = default;
  FdHandle(LinuxSys& sys, int fd) : sys_(&sys), fd_(fd) {}
  ~FdHandle() { Reset(); }

  FdHandle(FdHandle&& other) noexcept : sys_(other.sys_), fd_(std::exchange(other.fd_, -1)) {}
  FdHandle& operator=(FdHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      sys_ = other.sys_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FdHandle(const FdHandle&) = delete;
  FdHandle& operator=(const FdHandle&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  void Reset();

 private:
  LinuxSys* sys_ = nullptr;
  int fd_ = -1;
};

// Opens a path, retrying when a signal interrupts the open. On failure the handle is empty
// and sysError holds the errno.
FdHandle OpenHandle(LinuxSys& sys, const std::string& path, int flags, int& sysError);

}  // namespace dorvex
