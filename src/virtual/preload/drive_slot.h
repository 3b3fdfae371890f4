#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "virtual/virtual_drive.h"

namespace dorvex::vdrive::preload {

// One configured drive of this process: the emulator, created on first use, and the lock
// that lets one thread at a time talk to it.
class DriveSlot {
 public:
  // `name` names the drive in trace lines; `trace` 1 writes each command and its outcome to
  // standard error, 2 also the first bytes of its data.
  DriveSlot(std::string spec, std::string name, double pace, int trace)
      : spec_(std::move(spec)), name_(std::move(name)), pace_(pace), trace_(trace) {}

  // What one command did, with the drive's own time it took.
  struct Run {
    Outcome outcome;
    uint32_t durationMs = 0;
  };
  // Runs a command. ENODEV in `sysError` when the SPEC could not be made into a drive.
  Run Execute(std::span<const uint8_t> cdb, TransferDirection direction, std::span<uint8_t> data,
              int& sysError);

  // Lets drive time pass without a command, as a kernel sleeping between retries does.
  void Wait(std::chrono::nanoseconds duration);

  // INQUIRY identity as sysfs shows it; empty when the drive cannot be made.
  std::string Vendor();
  std::string Model();
  std::string Revision();

  // Made on first use; null (with the reason printed once) when the SPEC is not understood.
  VirtualDrive* Drive();
  // Whether the drive has been made and this very process (not a parent it was forked
  // from) sent it a command.
  bool UsedHere() const;

  // Settings the block layer keeps per device (per open file on a generic node).
  int blockTimeout = 6000;  // clock ticks (1/100 s)
  int blockReserved = 32768;

  std::mutex& Mutex() { return mutex_; }

 private:
  void Trace(std::span<const uint8_t> cdb, TransferDirection direction,
             std::span<const uint8_t> data, const Run& run) const;

  std::string spec_;
  std::string name_;
  double pace_;
  int trace_;
  std::mutex mutex_;
  std::unique_ptr<VirtualDrive> drive_;
  bool failed_ = false;
  std::chrono::steady_clock::time_point lastEnd_{};
  bool becomingReady_ = false;  // the last command found the drive becoming ready or busy
  int lastPid_ = 0;             // the process that sent the last command

  // Advances the drive's clock without sleeping, whatever its pace.
  void Advance(VirtualClock& clock, std::chrono::nanoseconds duration);
};

}  // namespace dorvex::vdrive::preload
