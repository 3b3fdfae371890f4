#include "virtual/preload/drive_slot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dorvex::vdrive::preload {

namespace {

constexpr std::chrono::nanoseconds kWorkStep = std::chrono::milliseconds(5);

void Report(const std::string& text) {
  const std::string line = "dorvex-vdrive: " + text + "\n";
  // Straight to the descriptor: no stdio state of the host program is touched.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

VirtualDrive* DriveSlot::Drive() {
  if (drive_ || failed_) return drive_.get();
  std::string error;
  drive_ = VirtualDrive::Create(spec_, error);
  if (!drive_) {
    failed_ = true;
    Report("cannot make a drive of '" + spec_ + "': " + error);
    return nullptr;
  }
  drive_->GetClock().SetPace(pace_);
  lastEnd_ = std::chrono::steady_clock::now();
  return drive_.get();
}

DriveSlot::Run DriveSlot::Execute(std::span<const uint8_t> cdb, TransferDirection direction,
                                  std::span<uint8_t> data, int& sysError) {
  Run run;
  VirtualDrive* drive = Drive();
  if (drive == nullptr) {
    sysError = ENODEV;
    return run;
  }
  sysError = 0;
  lastPid_ = ::getpid();
  VirtualClock& clock = drive->GetClock();
  // While the drive is becoming ready or busy (formatting, blanking, closing) the time a
  // program waits between its polls passes for the drive too, as many times faster as the
  // drive's pace; otherwise its clock moves only with its work, as it does in-process, so a
  // scan through the library sees the same drive as one without it.
  const auto now = std::chrono::steady_clock::now();
  if (becomingReady_ && now > lastEnd_) {
    const double factor = std::max(pace_, 1.0);
    auto wait = std::chrono::nanoseconds(static_cast<int64_t>(
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastEnd_).count()) *
        factor));
    if (drive->Working()) {
      // Only until the work is done: a host polling late does not make the drive's own
      // time for the burn longer.
      while (wait.count() > 0 && drive->Working()) {
        const auto step = std::min(wait, kWorkStep);
        Advance(clock, step);
        wait -= step;
      }
    } else {
      Advance(clock, wait);
    }
  }
  const int64_t start = clock.NowNanos();
  run.outcome = drive->Execute(cdb, direction, data);
  const int64_t took = clock.NowNanos() - start;
  run.durationMs = static_cast<uint32_t>(took / 1'000'000);
  lastEnd_ = std::chrono::steady_clock::now();
  const Outcome& o = run.outcome;
  becomingReady_ = (o.status != 0 && o.senseLength >= 13 && (o.sense[2] & 0x0F) == 0x02 &&
                    o.sense[12] == 0x04) ||
                   drive->Working();
  if (trace_ > 0) Trace(cdb, direction, data, run);
  return run;
}

bool DriveSlot::UsedHere() const {
  return drive_ != nullptr && lastPid_ == ::getpid();
}

void DriveSlot::Trace(std::span<const uint8_t> cdb, TransferDirection direction,
                      std::span<const uint8_t> data, const Run& run) const {
  static constexpr char kHex[] = "0123456789abcdef";
  auto hex = [](std::string& out, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
      out += ' ';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  };
  std::string line = name_ + ":";
  hex(line, cdb);
  const Outcome& o = run.outcome;
  line += " -> status " + std::to_string(o.status);
  if (o.senseLength >= 14) {
    line += " sense ";
    line += kHex[o.sense[2] & 15];
    line += '/';
    hex(line, std::span(o.sense).subspan(12, 2));
  }
  line +=
      ", " + std::to_string(o.transferred) + " bytes, " + std::to_string(run.durationMs) + " ms";
  if (trace_ > 1 && o.transferred > 0 && direction != TransferDirection::None) {
    line += "\n   ";
    hex(line, data.first(std::min<size_t>({o.transferred, data.size(), 64})));
  }
  Report(line);
}

void DriveSlot::Advance(VirtualClock& clock, std::chrono::nanoseconds duration) {
  clock.SetPace(0);
  clock.Advance(duration);
  clock.SetPace(pace_);
}

void DriveSlot::Wait(std::chrono::nanoseconds duration) {
  if (VirtualDrive* drive = Drive()) Advance(drive->GetClock(), duration);
}

std::string DriveSlot::Vendor() {
  VirtualDrive* d = Drive();
  return d ? d->Vendor() : std::string();
}
std::string DriveSlot::Model() {
  VirtualDrive* d = Drive();
  return d ? d->Product() : std::string();
}
std::string DriveSlot::Revision() {
  VirtualDrive* d = Drive();
  return d ? d->Revision() : std::string();
}

}  // namespace dorvex::vdrive::preload
