/*
 * Presents VirtualDrive objects as a Backend. MakeVirtualBackend builds one drive per SPEC.
 * Enumerate lists drive i as root "vd<i>" and path "<i>". Open wraps the drive found by path in a
 * VirtualChannel, which hands each pass-through request to VirtualDrive::Execute and turns its
 * Outcome into a PassThroughResult. The backend owns the drives and channels only refer to them,
 * so a channel must not outlive its backend.
 */
#include "virtual/virtual_backend.h"

#include <cerrno>
#include <cstdlib>

#include "virtual/virtual_drive.h"

namespace dorvex::vdrive {

namespace {

constexpr int16_t kFirstHost = 9;
constexpr uint8_t kDriverSense = 0x08;
constexpr uint8_t kBusTypeAtapi = 2;

class VirtualChannel final : public DeviceChannel {
 public:
  explicit VirtualChannel(VirtualDrive& drive) : drive_(drive) {}

  PassThroughResult Execute(const PassThroughRequest& request) override {
    // A buffer reaches the drive only with a pointer, a non-zero length and a direction; otherwise
    // it sees an empty span.
    const bool hasData =
        request.data && request.length && request.direction != TransferDirection::None;
    const std::span<uint8_t> data =
        hasData ? std::span<uint8_t>(request.data, request.length) : std::span<uint8_t>();
    const Outcome outcome = drive_.Execute(request.cdb, request.direction, data);
    PassThroughResult result;
    result.status = outcome.status;
    // Requested minus moved bytes, in 64 bits before narrowing: 2048 requested and 512 transferred
    // give 1536.
    result.resid = static_cast<int32_t>(static_cast<int64_t>(hasData ? request.length : 0) -
                                        outcome.transferred);
    // Sense is copied only when the drive produced some, and the driver status then marks that
    // sense is present.
    if (outcome.senseLength) {
      std::copy(outcome.sense.begin(), outcome.sense.begin() + outcome.senseLength,
                result.sense.begin());
      result.senseLength = outcome.senseLength;
      result.driverStatus = kDriverSense;
    }
    return result;
  }

  Clock& GetClock() override { return drive_.GetClock(); }

 private:
  VirtualDrive& drive_;
};

class VirtualBackend final : public Backend {
 public:
  explicit VirtualBackend(std::vector<std::unique_ptr<VirtualDrive>> drives)
      : drives_(std::move(drives)) {}

  std::string Name() const override { return "VIRTUAL"; }
  // Succeeds only when at least one drive exists.
  bool Probe() override { return !drives_.empty(); }

  std::vector<FoundDevice> Enumerate() override {
    std::vector<FoundDevice> found;
    for (size_t i = 0; i < drives_.size(); ++i) {
      FoundDevice d;
      d.root = "vd" + std::to_string(i);
      d.path = std::to_string(i);
      d.addressKnown = true;
      // Host adapter 9 plus the index: vd0 sits on 9 and vd3 on 12.
      d.address = BusAddress{static_cast<int16_t>(kFirstHost + i), 0, 0, 0};
      d.storageDescriptor[28] = kBusTypeAtapi;  // bytes 28-31, little-endian
      found.push_back(d);
    }
    return found;
  }

  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override {
    // Enumerate sets the path to the index, so any listed device is found; anything else fails
    // with ENODEV.
    VirtualDrive* drive = Find(device.path);
    if (!drive) {
      sysError = ENODEV;
      return nullptr;
    }
    sysError = 0;
    return std::make_unique<VirtualChannel>(*drive);
  }

 private:
  // By index ("0") or root name ("vd0").
  VirtualDrive* Find(const std::string& path) {
    // A prefix test: "vd12" becomes "12", while "12" is kept as it is.
    std::string digits = path.rfind("vd", 0) == 0 ? path.substr(2) : path;
    // Digits only and at most four of them, so stoul neither throws nor overflows. "vd" alone or
    // "vdx" is rejected.
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return nullptr;
    }
    const size_t index = std::stoul(digits);
    return index < drives_.size() ? drives_[index].get() : nullptr;
  }

  std::vector<std::unique_ptr<VirtualDrive>> drives_;
};

}  // namespace

std::unique_ptr<Backend> MakeVirtualBackend(const std::vector<std::string>& specs, double pace,
                                            std::string& error) {
  std::vector<std::unique_ptr<VirtualDrive>> drives;
  // The first SPEC that fails ends the whole build, and the drives made so far are dropped.
  for (size_t i = 0; i < specs.size(); ++i) {
    std::string why;
    auto drive = VirtualDrive::Create(specs[i], why);
    if (!drive) {
      error = "virtual drive vd" + std::to_string(i) + " (" + specs[i] + "): " + why;
      return nullptr;
    }
    // Each drive's clock gets the pace before the backend takes the drives over.
    drive->GetClock().SetPace(pace);
    drives.push_back(std::move(drive));
  }
  return MakeVirtualBackend(std::move(drives));
}

std::unique_ptr<Backend> MakeVirtualBackend(std::vector<std::unique_ptr<VirtualDrive>> drives) {
  return std::make_unique<VirtualBackend>(std::move(drives));
}

std::vector<std::string> SplitVirtualDriveSpecs(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  // The loop runs while start is at most the size, so the piece after the last comma is still
  // visited. "a, ,b," yields "a" and "b".
  while (start <= list.size()) {
    // With no comma left, find gives npos, and min clamps it so the last piece runs to the end.
    const size_t comma = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, comma - start);
    const size_t first = item.find_first_not_of(" \t");
    const size_t last = item.find_last_not_of(" \t");
    // Blank or empty pieces have no first non-blank character and are skipped.
    if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
    start = comma + 1;
  }
  return items;
}

std::vector<std::string> VirtualDrivesFromEnvironment() {
  // An unset variable gives an empty list.
  const char* value = std::getenv("DORVEX_VIRTUAL_DRIVES");
  return value ? SplitVirtualDriveSpecs(value) : std::vector<std::string>();
}

}  // namespace dorvex::vdrive
