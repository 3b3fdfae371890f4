#pragma once

#include "drive/transport.h"
#include "drive/transports/linux_sys.h"

namespace dorvex {

// The longest command block SG_IO is given here (MMC uses 6, 10, 12 and 16 bytes).
inline constexpr size_t kMaxCdbLength = 16;
// How often an interrupted SG_IO is sent again before the interruption is reported.
inline constexpr int kMaxSgIoInterrupts = 100;

// Sends one command with ioctl(SG_IO) on an open sg or sr node and returns the kernel's
// answer unchanged: errno of a failed call, SCSI/host/driver status, residual count and sense
// data. What the answer means is for the executor to decide.
PassThroughResult ExecuteSgIo(LinuxSys& sys, int fd, const PassThroughRequest& request);

// An open sg or sr node. Both transports execute the same way.
class SgIoChannel final : public DeviceChannel {
 public:
  SgIoChannel(LinuxSys& sys, FdHandle fd) : sys_(sys), fd_(std::move(fd)) {}

  PassThroughResult Execute(const PassThroughRequest& request) override {
    return ExecuteSgIo(sys_, fd_.Get(), request);
  }
  Clock& GetClock() override { return RealClock::Instance(); }
  int Fd() const { return fd_.Get(); }

 private:
  LinuxSys& sys_;
  FdHandle fd_;
};

}  // namespace dorvex
